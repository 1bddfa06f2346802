"""Writer of binary scene-file images ("BRES").

An image is a 40-byte header, a relocation table of N 32-bit entries and the records. Each table entry is the
file offset of one pointer field; each pointer field holds the file offset of its target. Entry 0 names the
header's table field (24), entry 1 the root-record field (32). A main file may point into one shared file
(base tag 0x80000000, every own offset tagged with bit 31); it names that file in the name record whose file
offset is header field 36 (a 32-bit length counting the terminating zero, then the name zero-padded to a
multiple of 4 bytes; length 0 for none). All numbers are little-endian; records are 4-byte aligned.

    w = ImageWriter()
    root = w.block(148)
    root.ptr(0, w.text("0,0,0,662"))
    w.set_root(root)
    data = w.tobytes()
"""
import struct

HEADER = 40
SHARED_TAG = 0x80000000
MAX_SHARED_NAME = 256


class SharedRef:
    """A record of the shared file, given by the shared file's writer (see ImageWriter.ref)."""

    def __init__(self, stored):
        self.stored = stored


class Block:
    """One record of the image under construction; fields are set by their byte offset in the record."""

    def __init__(self, image, size):
        self.image = image
        self.data = bytearray(size)
        self.body_offset = None

    def _put(self, at, fmt, value):
        struct.pack_into("<" + fmt, self.data, at, value)
        return self

    def u8(self, at, v):
        return self._put(at, "B", v)

    def u16(self, at, v):
        return self._put(at, "H", v)

    def u32(self, at, v):
        return self._put(at, "I", v & 0xFFFFFFFF)

    def s32(self, at, v):
        return self._put(at, "i", v)

    def f32(self, at, v):
        return self._put(at, "f", v)

    def floats(self, at, values):
        for i, v in enumerate(values):
            self.f32(at + 4 * i, v)
        return self

    def raw(self, at, data):
        self.data[at:at + len(data)] = data
        return self

    def ptr(self, at, target, delta=0):
        """A pointer field at `at` to `target` (a Block of this image, plus `delta` bytes, or a SharedRef);
        None leaves the field null and out of the relocation table."""
        if at % 4:
            raise ValueError("pointer fields are 4-byte aligned")
        self.image.pointers.append((self, at, target, delta))
        return self

    def counted(self, at, blocks_or_block, count=None):
        """A counted array: the count at `at`, the pointer to the first element at `at + 4`."""
        if isinstance(blocks_or_block, Block):
            self.u32(at, count)
            return self.ptr(at + 4, blocks_or_block)
        self.u32(at, 0 if count is None else count)
        return self


class ImageWriter:
    def __init__(self, shared=False, shared_name=None):
        if shared and shared_name:
            raise ValueError("a shared file names no shared file")
        if shared_name is not None and len(shared_name.encode()) + 1 > MAX_SHARED_NAME:
            raise ValueError("shared-file name longer than its 256-byte record")
        self.shared = shared
        self.tag = SHARED_TAG if shared else 0
        self.blocks = []
        self.pointers = []
        self.root = None
        self.name_record = None
        if not shared:
            name = (shared_name or "").encode()
            length = len(name) + 1 if shared_name else 0
            padded = (length + 3) & ~3
            self.name_record = self.block(4 + padded)
            self.name_record.u32(0, length)
            self.name_record.raw(4, name)
        self._layout = None

    def block(self, size):
        b = Block(self, (size + 3) & ~3)
        self.blocks.append(b)
        return b

    def text(self, s):
        data = s.encode("utf-8") + b"\0"
        b = self.block(len(data))
        b.raw(0, data)
        return b

    def bytes_block(self, data):
        """A block holding `data` as it stands (at least one word, so that an empty one still has an
        address)."""
        b = self.block(max(4, len(data)))
        b.raw(0, bytes(data))
        return b

    def u32_array(self, values):
        b = self.block(4 * max(1, len(values)))
        for i, v in enumerate(values):
            b.u32(4 * i, v)
        return b

    def set_root(self, block):
        self.root = block

    # Layout: N entries (0: table field, 1: root field, then every non-null pointer field), then the body.
    def _entries(self):
        return [p for p in self.pointers if p[2] is not None]

    def _lay_out(self):
        if self._layout is None:
            n = 2 + len(self._entries())
            at = 0
            for b in self.blocks:
                b.body_offset = at
                at += len(b.data)
            self._layout = (n, at)
        return self._layout

    def file_offset(self, block, delta=0):
        n, _ = self._lay_out()
        return HEADER + 4 * n + block.body_offset + delta

    def ref(self, block, delta=0):
        """The reference a main file stores to reach this shared file's record."""
        if not self.shared:
            raise ValueError("only a shared file's records are referred to from another file")
        return SharedRef(SHARED_TAG | self.file_offset(block, delta))

    def tobytes(self):
        n, body_size = self._lay_out()
        size = HEADER + 4 * n + body_size
        body = bytearray()
        for b in self.blocks:
            body += b.data
        table = [self.tag | 24, self.tag | 32]
        for block, at, target, delta in self._entries():
            field = block.body_offset + at  # in the body
            if isinstance(target, SharedRef):
                if self.shared:
                    raise ValueError("a shared file cannot point into a shared file")
                value = target.stored
            else:
                if target.image is not self:
                    raise ValueError("a pointer to another image's record must be a SharedRef")
                value = self.tag | self.file_offset(target, delta)
            struct.pack_into("<I", body, field, value)
            table.append(self.tag | self.file_offset(block, at))
        header = bytearray(HEADER)
        header[0:4] = b"BRES"
        struct.pack_into("<HHIIIIIII", header, 4, 0, 0, HEADER, size, n, self.tag, self.tag | HEADER, 0,
                         (self.tag | self.file_offset(self.root)) if self.root is not None else 0)
        struct.pack_into("<I", header, 36, self.file_offset(self.name_record) if self.name_record else 0)
        return bytes(header) + struct.pack("<%dI" % n, *table) + bytes(body)
