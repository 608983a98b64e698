"""An independent reader and writer of book files for the tests, written from the layout.

A book file, all numbers little-endian: 32768 u32 index slots (the offset of a bucket's cluster,
0xFFFFFFFF when the bucket is empty), the clusters in bucket order (a u32 count, then that many
16-byte entries: u64 key, u32 status, f32 learned value), and a u32 version word last. An entry
belongs to the bucket of its key's top 15 bits.
"""

import os
import struct

FIXTURES = os.path.join(os.environ.get("TOLVIN_FIXTURES",
                                       os.path.join(os.path.dirname(__file__), "..", "fixtures")),
                        "book")


def fixture(name):
    """A file of tests/fixtures/book."""
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()

INDEX_BYTES = 4 * 32768
EMPTY = 0xFFFFFFFF


class Entry:
    def __init__(self, key, status, learn, offset):
        self.key, self.status, self.learn, self.offset = key, status, learn, offset

    @property
    def count(self):
        return self.status & 0xFFFFFF

    @property
    def flags(self):
        return self.status >> 24


class BookError(Exception):
    pass


def read(data):
    """Checks the whole layout and returns (index, clusters, version); clusters maps a bucket to
    its entries in file order. Raises BookError at the first fault."""
    if len(data) < INDEX_BYTES + 4:
        raise BookError("file of %d bytes" % len(data))
    index = struct.unpack_from("<32768I", data, 0)
    clusters = {}
    position = INDEX_BYTES
    for bucket in range(32768):
        slot = index[bucket]
        if slot == EMPTY:
            continue
        if slot != position:
            raise BookError("bucket %d at %d, expected %d" % (bucket, slot, position))
        (count,) = struct.unpack_from("<I", data, position)
        entries = []
        for i in range(count):
            at = position + 4 + 16 * i
            key, status, learn = struct.unpack_from("<QIf", data, at)
            if key >> 49 != bucket:
                raise BookError("key %016x in bucket %d" % (key, bucket))
            entries.append(Entry(key, status, learn, at))
        clusters[bucket] = entries
        position += 4 + 16 * count
    if position + 4 != len(data):
        raise BookError("clusters end at %d in a file of %d bytes" % (position, len(data)))
    (version,) = struct.unpack_from("<I", data, position)
    keys = [e.key for b in sorted(clusters) for e in clusters[b]]
    if keys != sorted(keys) or len(set(keys)) != len(keys):
        raise BookError("keys not strictly ascending")
    expected_size = INDEX_BYTES + sum(4 + 16 * len(e) for e in clusters.values()) + 4
    if expected_size != len(data):
        raise BookError("size %d, expected %d" % (len(data), expected_size))
    return index, clusters, version


def entries(data):
    _, clusters, _ = read(data)
    return [e for b in sorted(clusters) for e in clusters[b]]


def write(clusters, version=0x170000):
    """The bytes of a book holding clusters (bucket -> list of (key, status, learn))."""
    index = [EMPTY] * 32768
    body = b""
    position = INDEX_BYTES
    for bucket in sorted(clusters):
        index[bucket] = position
        cluster = struct.pack("<I", len(clusters[bucket]))
        for key, status, learn in clusters[bucket]:
            cluster += struct.pack("<QIf", key, status, learn)
        body += cluster
        position += len(cluster)
    return struct.pack("<32768I", *index) + body + struct.pack("<I", version)
