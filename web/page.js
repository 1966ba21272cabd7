// The page: reads the chosen image into the WebAssembly core, shows its report, and saves an
// entry's bytes or the zip of all files. Everything stays in this page. What the core answers
// (d88ls's JSON report, its messages, summary lines and the names saved) is laid out in
// doc/development.md, The page's data; every word of it shown here is the core's.
'use strict';

(function () {
  var main = document.getElementById('main');
  var input = document.getElementById('file');
  var drop = document.getElementById('drop');
  var statusLine = document.getElementById('status');
  var imageSection = document.getElementById('image');
  var core = null;
  var pending = null;  // a file chosen before the core was ready
  var imageName = '';
  var imageDate = 0;

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function hex2(value) {
    return (value < 16 ? '0' : '') + value.toString(16);
  }

  function plural(count, word) {
    return count + ' ' + word + (count === 1 ? '' : 's');
  }

  function heapBytes(pointer, length) {
    return core.HEAPU8.slice(pointer, pointer + length);
  }

  function readCString(pointer) {
    var heap = core.HEAPU8;
    var end = pointer;
    while (heap[end] !== 0) end++;
    return new TextDecoder('utf-8').decode(heap.subarray(pointer, end));
  }

  function save(bytes, fileName) {
    var blob = new Blob([bytes], { type: 'application/octet-stream' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  function saveEntry(disk, slot, fileName) {
    var length = core._d88web_entry(disk, slot);
    if (length < 0) {
      statusLine.textContent = 'This file no longer reads.';
      return;
    }
    save(heapBytes(core._d88web_result(), length), fileName);
  }

  function zipName() {
    var base = imageName.replace(/\.[^.]*$/, '');
    return (base || 'disk') + '.zip';
  }

  // The zip is made a file at a time, each piece copied out before the next is made; its
  // files carry the image file's date, in local time.
  function saveAll() {
    var date = new Date(imageDate);
    if (core._d88web_zip_begin(date.getFullYear(), date.getMonth() + 1, date.getDate(),
      date.getHours(), date.getMinutes(), date.getSeconds()) < 0) {
      statusLine.textContent = 'The zip would be too large to make.';
      return;
    }
    var pieces = [];
    for (var length = core._d88web_zip_next(); length > 0; length = core._d88web_zip_next()) {
      pieces.push(heapBytes(core._d88web_result(), length));
    }
    save(new Blob(pieces), zipName());
  }

  function messageList(messages) {
    var list = element('ul', 'messages');
    messages.forEach(function (message) {
      var item = element('li', null, message.text);
      item.setAttribute('data-message', '');
      list.appendChild(item);
    });
    return list;
  }

  function cell(row, className, text) {
    var td = element('td', className, text);
    row.appendChild(td);
    return td;
  }

  // One row of the report (d88ls --json's), saved under fileName.
  function entryRow(disk, entry, fileName) {
    var row = document.createElement('tr');
    row.setAttribute('data-disk', String(disk));
    row.setAttribute('data-slot', String(entry.slot));
    row.setAttribute('data-size', String(entry.size));
    row.setAttribute('data-readable', String(entry.readable));
    row.setAttribute('data-status', entry.status);
    row.setAttribute('data-name-ok', entry.name_ok ? 'yes' : 'no');
    row.setAttribute('data-errors', String(entry.errors));
    row.setAttribute('data-deleted', String(entry.deleted));
    var name = cell(row, 'name', entry.name_text);
    name.lang = 'ja';
    cell(row, 'pos', hex2(entry.start_track) + ' ' + hex2(entry.start_sector));
    cell(row, 'pos', hex2(entry.end_track) + ' ' + hex2(entry.end_sector));
    cell(row, 'num', String(entry.size));
    cell(row, 'num', String(entry.readable));
    cell(row, 'st st-' + entry.status, entry.status);
    cell(row, entry.name_ok ? null : 'no', entry.name_ok ? 'yes' : 'no');
    cell(row, 'num', String(entry.errors));
    cell(row, 'num', String(entry.deleted));
    var action = cell(row, null);
    if (entry.readable > 0) {
      var button = element('button', null, 'Save');
      button.type = 'button';
      button.setAttribute('data-download', '');
      button.setAttribute('aria-label', 'Save ' + fileName + ' (' + entry.readable + ' bytes)');
      button.addEventListener('click', function () { saveEntry(disk, entry.slot, fileName); });
      action.appendChild(button);
    } else {
      action.appendChild(element('span', 'none', '—'));
    }
    return row;
  }

  var COLUMNS = [
    ['Name', null], ['First (hex)', null], ['Last (hex)', null], ['Size', 'num'], ['Readable', 'num'],
    ['Status', null], ['Name ok', null], ['Errors', 'num'], ['Deleted', 'num'], ['Save', null]
  ];

  function entryTable(disk, shown) {
    var table = element('table');
    table.setAttribute('aria-labelledby', 'disk-' + disk.disk);
    var head = element('thead');
    var headRow = element('tr');
    COLUMNS.forEach(function (column) {
      var th = element('th', column[1], column[0]);
      th.scope = 'col';
      headRow.appendChild(th);
    });
    head.appendChild(headRow);
    table.appendChild(head);
    var body = element('tbody');
    disk.rows.forEach(function (entry, i) {
      body.appendChild(entryRow(disk.disk, entry, shown.files[i]));
    });
    table.appendChild(body);
    var wrap = element('div', 'table-wrap');
    wrap.appendChild(table);
    return wrap;
  }

  // A disk of the report with what the page's data adds for it (shown) and its messages.
  function diskSection(image, disk, shown, messages) {
    var section = element('section', 'disk');
    var heading = element('h3', null, 'Disk ' + disk.disk + ' of ' + image.disk_count);
    heading.id = 'disk-' + disk.disk;
    if (disk.selected) {
      var name = element('span', null,
        disk.name_text === '' ? '(no name)' : '“' + disk.name_text + '”');
      name.lang = 'ja';
      heading.appendChild(document.createTextNode(' '));
      heading.appendChild(name);
      var type = shown.media_type_name ? ' (' + shown.media_type_name + ')' : '';
      heading.appendChild(element('span', 'disk-meta',
        ' · media type 0x' + hex2(disk.media_type) + type));
    }
    section.appendChild(heading);
    if (messages.length > 0) section.appendChild(messageList(messages));
    if (disk.selected) {
      var summary = element('p', 'summary', shown.summary);
      summary.setAttribute('data-summary', '');
      section.appendChild(summary);
      if (disk.rows.length > 0) section.appendChild(entryTable(disk, shown));
    }
    return section;
  }

  // Shows the page's data (doc/development.md, The page's data) for the image fileName.
  function show(data, fileName) {
    var image = data.report.images[0];
    var good = data.report.status === 0;
    imageSection.textContent = '';
    var heading = element('h2', null, fileName);
    imageSection.appendChild(heading);
    var verdict = element('p', 'verdict ' + (good ? 'good' : 'faults'),
      good ? 'Every file reads in full and would be written.'
        : image.disks.length === 0 ? 'No disk to show: see the message below.'
          : 'Faults found: see the messages and each file\'s status below.');
    imageSection.appendChild(verdict);
    var imageMessages = data.messages.filter(function (m) { return m.disk < 0; });
    if (imageMessages.length > 0) imageSection.appendChild(messageList(imageMessages));
    var files = image.disks.reduce(function (n, disk) {
      return n + disk.rows.filter(function (e) { return e.readable > 0; }).length;
    }, 0);
    if (files > 0) {
      var all = element('button', 'primary', 'Save all files (.zip)');
      all.type = 'button';
      all.setAttribute('data-download-all', '');
      all.addEventListener('click', saveAll);
      imageSection.appendChild(all);
    }
    image.disks.forEach(function (disk, i) {
      var messages = data.messages.filter(function (m) { return m.disk === disk.disk; });
      imageSection.appendChild(diskSection(image, disk, data.disks[i], messages));
    });
  }

  function load(file) {
    if (!core) {
      pending = file;
      return;
    }
    main.removeAttribute('data-loaded');
    delete window.d88extractReport;
    performance.clearMarks('d88-chosen');
    performance.clearMeasures('d88-checked');
    performance.clearMeasures('d88-shown');
    performance.mark('d88-chosen');
    statusLine.textContent = 'Reading ' + file.name + '…';
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var name = new TextEncoder().encode(file.name + '\0');
      var pointer = core._malloc(Math.max(bytes.length, 1));
      if (!pointer) throw new Error('the file is too large for this page');
      var namePointer = core._malloc(name.length);
      var data;
      try {
        if (!namePointer) throw new Error('the file is too large for this page');
        core.HEAPU8.set(bytes, pointer);
        core.HEAPU8.set(name, namePointer);
        data = JSON.parse(readCString(core._d88web_load(namePointer, pointer, bytes.length)));
      } finally {
        core._free(pointer);
        if (namePointer) core._free(namePointer);
      }
      performance.measure('d88-checked', 'd88-chosen');
      imageName = file.name;
      imageDate = file.lastModified;
      window.d88extractReport = data.report;
      show(data, file.name);
      var disks = data.report.images[0].disks.length;
      statusLine.textContent = disks === 0 ? '' : plural(disks, 'disk') + ' in ' + file.name + '.';
      main.setAttribute('data-loaded', file.name);
      // Shown once the frame with the table is painted.
      requestAnimationFrame(function () {
        setTimeout(function () { performance.measure('d88-shown', 'd88-chosen'); }, 0);
      });
    }).catch(function (error) {
      imageSection.textContent = '';
      statusLine.textContent = 'Could not read ' + file.name + ': ' + error.message;
    });
  }

  input.addEventListener('change', function () {
    if (input.files.length > 0) load(input.files[0]);
    input.value = '';  // the same file chosen again loads again
  });
  ['dragenter', 'dragover'].forEach(function (type) {
    document.addEventListener(type, function (event) {
      event.preventDefault();
      drop.classList.add('over');
    });
  });
  ['dragleave', 'drop'].forEach(function (type) {
    document.addEventListener(type, function (event) {
      event.preventDefault();
      if (type === 'drop' || event.relatedTarget === null) drop.classList.remove('over');
    });
  });
  document.addEventListener('drop', function (event) {
    var files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0) load(files[0]);
  });

  createD88Module().then(function (module) {
    core = module;
    statusLine.textContent = 'Choose an image to see its disks and files.';
    if (pending) load(pending);
  }, function (error) {
    statusLine.textContent = 'This page cannot run here: ' + error;
  });
})();
