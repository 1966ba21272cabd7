// The page's core, in a Worker of its own so that the page answers whatever an image costs.
// The compiled module (createD88Module) comes first in the same script. Each request is
// {id, kind, ...}; each answer is {id, ...} or {id, error: TEXT, fatal: BOOL}, fatal when the
// module can no longer be trusted (it aborted) and the page is to start another worker.
'use strict';

(function () {
  // A gzip stream begins with these two bytes.
  var kGzipMagic = [0x1f, 0x8b];
  // The largest image the page takes (PageSession::kMaxImageSize): decompression stops past it
  // (a small file may unpack to gigabytes).
  var kMaxUnpacked = 128 * 1024 * 1024;

  var core = null;
  var aborted = null;  // the reason the module aborted, once it has
  var ready = createD88Module({
    print: function () {},
    printErr: function () {},
    onAbort: function (what) { aborted = String(what); },
  }).then(function (module) { core = module; });

  function readCString(pointer) {
    var heap = core.HEAPU8;
    var end = pointer;
    while (heap[end] !== 0) end++;
    return new TextDecoder('utf-8').decode(heap.subarray(pointer, end));
  }

  function resultBytes(length) {
    var pointer = core._d88web_result();
    return core.HEAPU8.slice(pointer, pointer + length);
  }

  // Copies bytes into the module's memory; returns the pointer, which the caller frees.
  function copyIn(bytes) {
    var pointer = core._malloc(Math.max(bytes.length, 1));
    if (!pointer) throw new Error('too_large');
    core.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  function isGzip(bytes) {
    return bytes.length >= kGzipMagic.length && bytes[0] === kGzipMagic[0] &&
      bytes[1] === kGzipMagic[1];
  }

  // The bytes a gzip stream holds, or a rejection when the stream is damaged or unpacks to more
  // than kMaxUnpacked bytes.
  function gunzip(bytes) {
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    var reader = stream.getReader();
    var parts = [];
    var total = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var whole = new Uint8Array(total);
          var at = 0;
          parts.forEach(function (part) { whole.set(part, at); at += part.length; });
          return whole;
        }
        total += step.value.length;
        if (total > kMaxUnpacked) {
          reader.cancel();
          throw new Error('gzip_too_large');
        }
        parts.push(step.value);
        return next();
      });
    }
    return next();
  }

  // The page's data (JSON text) for the image `name` of bytes; a gzip stream is unpacked first
  // and checked as the image it holds, its name without ".gz". Answers {data, gzip}, gzip null
  // or {name, state: "unpacked" | "damaged" | "too_large"}.
  function load(job) {
    var bytes = new Uint8Array(job.buffer);
    var gzip = null;
    var unpacked = Promise.resolve(bytes);
    if (isGzip(bytes) && typeof DecompressionStream === 'function') {
      unpacked = gunzip(bytes).then(function (inner) {
        gzip = { name: job.name, state: 'unpacked' };
        return inner;
      }, function (error) {
        gzip = { name: job.name, state: error.message === 'gzip_too_large' ? 'too_large' : 'damaged' };
        return bytes;  // checked as it is: the core names what it is
      });
    }
    return unpacked.then(function (image) {
      var name = job.name;
      if (gzip && gzip.state === 'unpacked') name = name.replace(/\.gz$/i, '') || name;
      var nameBytes = new TextEncoder().encode(name + '\0');
      var pointer = copyIn(image);
      var namePointer = 0;
      try {
        namePointer = copyIn(nameBytes);
        var text = readCString(core._d88web_load(namePointer, pointer, image.length));
        return { data: text, gzip: gzip, name: name };
      } finally {
        core._free(pointer);
        if (namePointer) core._free(namePointer);
      }
    });
  }

  function entry(job) {
    var length = core._d88web_entry(job.disk, job.slot);
    if (length < 0) return { bytes: null };
    var bytes = resultBytes(length);
    return { bytes: bytes, transfer: [bytes.buffer] };
  }

  function preview(job) {
    if (typeof core._d88web_preview !== 'function') return { text: null };
    return { text: readCString(core._d88web_preview(job.disk, job.slot)) };
  }

  // The zip of every file as a Blob, made a chunk at a time (the Blob keeps each chunk, the
  // module only the one it is writing), or {refused: true} when the core refuses it.
  function zip(job) {
    if (typeof core._d88web_zip_begin !== 'function') {
      return { blob: new Blob([resultBytes(core._d88web_zip())], { type: 'application/zip' }) };
    }
    var when = job.date;
    if (core._d88web_zip_begin(when[0], when[1], when[2], when[3], when[4], when[5]) < 0) {
      return { refused: true };
    }
    var blob = new Blob([], { type: 'application/zip' });
    for (;;) {
      var length = core._d88web_zip_next();
      if (length <= 0) break;
      blob = new Blob([blob, resultBytes(length)], { type: 'application/zip' });
    }
    return { blob: blob };
  }

  var kinds = { load: load, entry: entry, preview: preview, zip: zip };

  self.onmessage = function (event) {
    var job = event.data;
    ready.then(function () {
      return kinds[job.kind](job);
    }).then(function (answer) {
      var transfer = answer.transfer || [];
      delete answer.transfer;
      answer.id = job.id;
      self.postMessage(answer, transfer);
    }, function (error) {
      var text = aborted || (error && error.message) || String(error);
      self.postMessage({ id: job.id, error: text, fatal: aborted !== null || !core });
    });
  };
})();
