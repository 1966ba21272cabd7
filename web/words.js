// Every word the page shows, in English and Japanese: WORDS[language][key] is a text or a
// function of the values it names. The core's messages are worded here from their code and
// args (doc/development.md, The page's data); a code not here is shown in the core's English.
'use strict';

const WORDS = (() => {
  const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;
  const hex2 = (value) => value.toString(16).padStart(2, '0');

  const en = {
    subtitle: 'D88 disk images',
    lead: 'Lists the files of a D88 floppy disk image, checks that each one reads, and saves ' +
      'them. The image is read in this page: nothing is sent anywhere, and the page works offline.',
    choose: 'Choose a D88 image',
    no_file: 'No image chosen',
    drop: 'or drop the file onto this page.',
    cancel: 'Cancel',
    language: 'Language',
    other_language: '日本語',
    other_language_name: 'Switch to Japanese',
    starting: 'Starting…',
    ready: 'Choose an image to see its disks and files.',
    reading: (name) => `Reading ${name}…`,
    cancelled: (name) => `Stopped reading ${name}.`,
    disks_in: (count, name) => `${plural(count, 'disk', 'disks')} in ${name}.`,
    failed: (name, why) => `Could not read ${name}: ${why}`,
    too_large: 'the file is too large for this page',
    stopped: 'the page\'s reader stopped',
    no_worker: 'this browser cannot run the page\'s reader',
    gzip_unpacked: (name) => `${name} is gzip-compressed: this page unpacked it.`,
    gzip_damaged: (name) => `${name} looks gzip-compressed, but its data does not unpack.`,
    gzip_too_large: (name, limit) =>
      `${name} is gzip-compressed and unpacks to more than ${limit} bytes: no image is that large.`,
    verdict_good: 'Every file reads in full.',
    verdict_faults: 'Faults found: some files do not read in full or read with errors. ' +
      'See each file\'s status below.',
    verdict_notice: 'Nothing here to extract: see the notes below.',
    verdict_none: 'No disk to show: see the message below.',
    disk_heading: (disk, count) => `Disk ${disk} of ${count}`,
    no_name: '(no name)',
    media_type: (byte, name) => ` · media type 0x${hex2(byte)}${name ? ` (${name})` : ''}`,
    col_name: 'Name',
    col_first: 'First (hex)',
    col_last: 'Last (hex)',
    col_size: 'Size',
    col_readable: 'Readable',
    col_status: 'Status',
    col_errors: 'Errors',
    col_deleted: 'Deleted',
    col_saved_as: 'Saved as',
    col_actions: 'File',
    status_ok: 'ok',
    status_short: 'short',
    status_empty: 'empty',
    status_unreadable: 'unreadable',
    status_damaged: 'damaged',
    save: 'Save',
    save_label: (name, bytes) => `Save ${name} (${plural(bytes, 'byte', 'bytes')})`,
    show: 'Show',
    hide: 'Hide',
    show_label: (name) => `Show what ${name} holds`,
    own_name: 'its own name',
    why_sjis: 'converted from Shift_JIS',
    why_cleaned: 'characters a file system cannot take replaced',
    why_disk: (disk) => `disk-${disk}_ put before it: several disks share one folder`,
    why_repeat: 'numbered: an earlier entry is saved under this name',
    not_saved: 'nothing to save',
    not_saved_why: (why) => `not saved: ${why}`,
    save_failed: (name) => `${name} no longer reads.`,
    save_all: 'Save all files (.zip)',
    zip_holds: (files, bytes) =>
      `${plural(files, 'file', 'files')}, ${plural(bytes, 'byte', 'bytes')}.`,
    zip_left_out: 'Left out of the zip:',
    zip_refused: (bytes, limit) => `The zip would hold ${bytes} bytes, more than the ` +
      `${limit} this page writes: save the files one by one.`,
    zip_failed: (why) => `The zip could not be made: ${why}`,
    preview_heading: (name) => `What ${name} holds`,
    preview_note: 'The first 64 KiB: offsets, bytes in hex, and the text as Shift_JIS ' +
      '(control bytes as dots).',
    preview_empty: 'No byte of this file reads.',
    preview_none: 'This page cannot show the file\'s bytes.',
    close: 'Close',
    map_heading: 'Sectors',
    map_label: (disk, tracks, sectors) =>
      `Map of disk ${disk}: ${tracks} tracks of ${sectors} sectors, one cell a sector`,
    map_hint: 'Point at a cell to see its track, sector and file; Show on a row marks its file.',
    map_cell: (track, sector, kind, name) => `Track ${hex2(track)} (${track}), sector ${sector}: ` +
      `${kind}${name === null ? '' : `, ${name}`}`,
    kind_directory: 'directory',
    kind_file: 'a file',
    kind_free: 'not used by any file',
    kind_missing: 'missing',
    kind_error: 'with errors',
    kind_deleted: 'deleted data',
    kind_count: (count) => `${count}`,
  };

  const ja = {
    subtitle: 'D88 ディスクイメージ',
    lead: 'D88 形式のフロッピーディスクイメージのファイルを一覧にし、それぞれが読めるかを確かめて' +
      '保存します。イメージはこのページの中で読み取ります。どこにも送信せず、オフラインでも動きます。',
    choose: 'D88 イメージを選ぶ',
    no_file: 'イメージが選ばれていません',
    drop: 'またはファイルをこのページにドロップしてください。',
    cancel: '中止',
    language: '言語',
    other_language: 'English',
    other_language_name: '英語に切り替える',
    starting: '準備中…',
    ready: 'イメージを選ぶと、ディスクとファイルを表示します。',
    reading: (name) => `${name} を読み取り中…`,
    cancelled: (name) => `${name} の読み取りを中止しました。`,
    disks_in: (count, name) => `${name} にディスクが ${count} 枚あります。`,
    failed: (name, why) => `${name} を読み取れませんでした：${why}`,
    too_large: 'このページで扱うには大きすぎるファイルです',
    stopped: 'ページの読み取り処理が停止しました',
    no_worker: 'このブラウザーではページの読み取り処理を動かせません',
    gzip_unpacked: (name) => `${name} は gzip 圧縮されています。このページで展開しました。`,
    gzip_damaged: (name) => `${name} は gzip 圧縮のようですが、データを展開できません。`,
    gzip_too_large: (name, limit) =>
      `${name} は gzip 圧縮で、展開すると ${limit} バイトを超えます。そのような大きさのイメージはありません。`,
    verdict_good: 'すべてのファイルを最後まで読み取れます。',
    verdict_faults: '問題があります。最後まで読めない、またはエラーのあるファイルがあります。' +
      '下の各ファイルの状態をご覧ください。',
    verdict_notice: '取り出せるものはありません。下の説明をご覧ください。',
    verdict_none: '表示できるディスクがありません。下のメッセージをご覧ください。',
    disk_heading: (disk, count) => `ディスク ${disk}（全 ${count} 枚）`,
    no_name: '（名前なし）',
    media_type: (byte, name) => ` · メディア種別 0x${hex2(byte)}${name ? `（${name}）` : ''}`,
    col_name: '名前',
    col_first: '先頭（16 進）',
    col_last: '末尾（16 進）',
    col_size: 'サイズ',
    col_readable: '読めた量',
    col_status: '状態',
    col_errors: 'エラー',
    col_deleted: '削除',
    col_saved_as: '保存名',
    col_actions: 'ファイル',
    status_ok: '正常',
    status_short: '途中まで',
    status_empty: '空',
    status_unreadable: '読めない',
    status_damaged: '損傷あり',
    save: '保存',
    save_label: (name, bytes) => `${name} を保存（${bytes} バイト）`,
    show: '中身',
    hide: '隠す',
    show_label: (name) => `${name} の中身を表示`,
    own_name: 'エントリの名前のまま',
    why_sjis: 'シフト JIS から変換',
    why_cleaned: 'ファイルシステムで使えない文字を置き換え',
    why_disk: (disk) => `先頭に disk-${disk}_ を付加（複数のディスクを一つのフォルダーに保存するため）`,
    why_repeat: '番号を付加（同じ名前で先に保存するエントリがあるため）',
    not_saved: '保存するものがありません',
    not_saved_why: (why) => `保存しません：${why}`,
    save_failed: (name) => `${name} はもう読み取れません。`,
    save_all: 'すべてのファイルを保存（.zip）',
    zip_holds: (files, bytes) => `ファイル ${files} 個、${bytes} バイト。`,
    zip_left_out: 'zip に入れないファイル：',
    zip_refused: (bytes, limit) => `zip は ${bytes} バイトになり、このページで書ける ${limit} ` +
      'バイトを超えます。ファイルを一つずつ保存してください。',
    zip_failed: (why) => `zip を作れませんでした：${why}`,
    preview_heading: (name) => `${name} の中身`,
    preview_note: '先頭 64 KiB：オフセット、16 進のバイト、シフト JIS の文字（制御文字は点）。',
    preview_empty: 'このファイルには読めるバイトがありません。',
    preview_none: 'このページではファイルのバイトを表示できません。',
    close: '閉じる',
    map_heading: 'セクタ',
    map_label: (disk, tracks, sectors) =>
      `ディスク ${disk} の図：${tracks} トラック × ${sectors} セクタ、1 マスが 1 セクタ`,
    map_hint: 'マスを指すとトラック・セクタ・ファイルを表示します。行の「中身」でそのファイルに印を付けます。',
    map_cell: (track, sector, kind, name) => `トラック ${hex2(track)}（${track}）、セクタ ${sector}：` +
      `${kind}${name === null ? '' : `、${name}`}`,
    kind_directory: 'ディレクトリ',
    kind_file: 'ファイル',
    kind_free: '未使用',
    kind_missing: 'セクタなし',
    kind_error: 'エラーあり',
    kind_deleted: '削除データ',
    kind_count: (count) => `${count}`,
    // A disk's summary line, from its summary_args.
    summary: (a) => `ファイル ${a.files} 個、${a.bytes} バイト、読めたのは ${a.readable} バイト：` +
      `正常 ${a.ok}、損傷あり ${a.damaged}、途中まで ${a.short}、読めない ${a.unreadable}、` +
      `空 ${a.empty}、拒否した名前 ${a.refused}`,
    // The core's messages by code, from their args; those about a disk follow "ディスク N：".
    messages: {
      cannot_open: (a) => `イメージを開けません${a.reason ? `：${a.reason}` : ''}`,
      too_large: (a) => 'イメージを開けません：このページで扱える大きさを超えています' +
        `（${a.size} バイト、上限 ${a.limit} バイト）`,
      no_disk: () => 'イメージにディスクがありません',
      not_d88_image: () => 'D88 イメージではありません',
      compressed: (a) => `D88 イメージではありません（${a.kind} 圧縮です。先に展開してください）`,
      header_unread: () => 'ディスクのヘッダーを読み取れません',
      cut_disk: (a) => `イメージがディスクの終わりより ${a.bytes} バイト手前で終わっています`,
      no_track_one: () => 'この形式のディスクではありません：トラック 1 にセクタがありません',
      unformatted: () => '未フォーマット：どのトラックにもセクタがありません',
      other_layout: (a) => 'この形式のディスクではありません：トラック 1 は ' +
        `${(a.sizes || []).join('・')} バイトのセクタ ${a.records} 個${a.more_than ? '超' : ''}` +
        `${a.ids_wrong ? '（C 0、H 1、R 1〜5 ではありません）' : ''}`,
      directory_short: (a) =>
        `ディレクトリのトラックは ${a.of} バイトのうち ${a.read} バイトしか読めませんでした`,
      same_disk: (a) => `ディスク ${a.disk} と同じディスクのため、読み取りません`,
      shared_sectors: (a, disk) => `${a.name}：${a.other}` +
        `${a.other_disk !== undefined && a.other_disk !== disk ? `（ディスク ${a.other_disk}）` : ''}` +
        ' とセクタを共有しているため、書き出しません',
      repeated_sectors: (a) => `${a.name}：同じセクタを二度以上読むため、書き出しません`,
    },
    disk_prefix: (disk) => `ディスク ${disk}：`,
  };

  return { en, ja };
})();
