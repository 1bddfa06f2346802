"""Animation clips and triggered events of a scene file (records of the root SCollada).

  28 clips    counted array of 12-byte clips: 0 name text, 4 start, 8 end (int milliseconds)
  24 events   pointer to the events record: 8 key count, 12 key times (int milliseconds, ascending),
              16 key count again, 20 one 8-byte pair per key: 0 event count, 4 pointer to that many texts
"""


def add_clips(scene_file, clips):
    """clips: (name, start ms, end ms) in the order the file lists them."""
    w = scene_file.w

    def fill(array, at, clip):
        name, start, end = clip
        array.ptr(at, w.text(name)).s32(at + 4, start).s32(at + 8, end)

    scene_file.extra_arrays[28] = (list(clips), 12, fill)


def add_events(scene_file, keys):
    """keys: (time ms, [event texts]) in ascending time."""
    w = scene_file.w
    record = w.block(24)
    if keys:
        times = w.block(4 * len(keys))
        pairs = w.block(8 * len(keys))
        for i, (time, texts) in enumerate(keys):
            times.s32(4 * i, time)
            if texts:
                names = w.block(4 * len(texts))
                for j, text in enumerate(texts):
                    names.ptr(4 * j, w.text(text))
                pairs.u32(8 * i, len(texts)).ptr(8 * i + 4, names)
        record.u32(8, len(keys)).ptr(12, times).u32(16, len(keys)).ptr(20, pairs)
    scene_file.root.ptr(24, record)
    return record
