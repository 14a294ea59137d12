#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
"""Writes the hand-made seed inputs of the fuzz targets into corpus/<target>/.

Good inputs of each kind and the damaged ones the unit tests check by hand;
the fuzzers start from these. Inputs that once crashed a target are kept
next to them under names starting with "crash-" and are not written here.
Run it again after changing a format; it only replaces its own files.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DLE, STX, ETX = 0x10, 0x02, 0x03


def put(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def frame(body):
    out = bytearray([DLE, STX])
    for b in body:
        out.append(b)
        if b == DLE:
            out.append(DLE)
    c = crc16(body)
    out += bytes([DLE, ETX, c & 0xFF, c >> 8])
    return bytes(out)


# --- reply receive step: flags, two cuts (x4 bytes), then the line's bytes.
def reply_seeds():
    data = bytes((i * 7) & 0xFF for i in range(150))
    read = frame(bytes([0, 1, 0x81]) + data)
    dles = frame(bytes([0, 1, 0x81]) + bytes([DLE] * 150))
    write_ok = frame(bytes([0, 1, 0x82, 0]))
    write_code = frame(bytes([0, 1, 0x82, 3]))
    bad_crc = bytearray(read)
    bad_crc[-1] ^= 0x5A
    swapped = frame(bytes([1, 0, 0x81]) + data)
    short = frame(bytes([0, 1, 0x81]) + data[:40])
    put("fuzz_reply", "read-whole", bytes([0, 255, 0]) + read)
    put("fuzz_reply", "read-in-three-parts", bytes([0, 20, 20]) + read)
    put("fuzz_reply", "read-all-dle", bytes([0, 60, 60]) + dles)
    put("fuzz_reply", "write-ok", bytes([1, 255, 0]) + write_ok)
    put("fuzz_reply", "write-result-code", bytes([1, 255, 0]) + write_code)
    put("fuzz_reply", "bad-crc", bytes([0, 255, 0]) + bytes(bad_crc))
    put("fuzz_reply", "swapped-addresses", bytes([0, 255, 0]) + swapped)
    put("fuzz_reply", "short-read-reply", bytes([0, 255, 0]) + short)
    put("fuzz_reply", "cut-tail-then-reply", bytes([0, 255, 0]) + read[len(read) // 2:] + read)
    put("fuzz_reply", "cut-in-half", bytes([0, 255, 0]) + read[: len(read) // 2])
    put("fuzz_reply", "late-tail", bytes([2, 20, 0]) + read)
    put("fuzz_reply", "write-reply-to-read", bytes([0, 255, 0]) + write_ok)
    put("fuzz_reply", "noise", bytes([0, 3, 3]) + bytes((i * 37 + 11) & 0xFF for i in range(60)))
    put("fuzz_reply", "too-long", bytes([0, 255, 255]) + read * 3)


# --- simulator requests: the byte stream a peer writes.
def sim_seeds():
    read = frame(bytes([1, 0, 1, 0, 0, 150]))
    task = bytes(range(30))
    write = frame(bytes([1, 0, 2, 150, 0, 30]) + task)
    bad = bytearray(read)
    bad[-2] ^= 0x5A
    put("fuzz_sim_request", "read", read)
    put("fuzz_sim_request", "write-task", write)
    put("fuzz_sim_request", "bad-crc", bytes(bad))
    put("fuzz_sim_request", "short", frame(bytes([1, 0, 1])))
    put("fuzz_sim_request", "other-address", frame(bytes([2, 0, 1, 0, 0, 150])))
    put("fuzz_sim_request", "outside-area", frame(bytes([1, 0, 1, 170, 0, 20])))
    put("fuzz_sim_request", "write-wrong-length", frame(bytes([1, 0, 2, 150, 0, 30]) + task[:10]))
    put("fuzz_sim_request", "unknown-function", frame(bytes([1, 0, 7, 0, 0, 1])))
    put("fuzz_sim_request", "noise-then-two", b"\x00\x10\x10\x02junk" + read + write)
    put("fuzz_sim_request", "cut-then-whole", read[:5] + read)
    put("fuzz_sim_request", "dle-in-data", frame(bytes([1, 0, 2, 150, 0, 4, DLE, DLE, 0, DLE])))


# --- profiles: settings and language files.
def profile_seeds():
    put("fuzz_profile", "settings",
        b"[Data]\r\nComPort=3\r\nMaxArhDay=45\r\nComSpeed=115200\r\nDelayTime=500\r\n"
        b"Language=English.ini\r\n")
    put("fuzz_profile", "settings-bad-numbers",
        b"[data]\nComPort = x3\nMaxArhDay=99999999999\nComSpeed=-\n DelayTime =\n")
    put("fuzz_profile", "language-utf8",
        "; comment\n[Main]\nMainFormAlb=Водозабор\nmnuComands=Функции\nlngCOMOpen=\n"
        "[Mnemo]\nCaption=Мнемосхема\n".encode("utf-8"))
    put("fuzz_profile", "language-cp1251",
        "[Main]\nMainFormAlb=Водозабор №4\nmnuExit=Выход\n".encode("cp1251"))
    put("fuzz_profile", "duplicate-sections",
        b"[Main]\nA=1\n[Other]\nA=2\n[MAIN]\nA=3\n[Fuzz]\nKey=old\nKey=older\n")
    put("fuzz_profile", "no-newline-at-end", b"[Fuzz]\r\nKey=v")
    put("fuzz_profile", "bom-and-cr", b"\xef\xbb\xbf[Data]\rComPort=2\r")
    put("fuzz_profile", "long-value", b"[Main]\nmnuExit=" + b"x" * 3000 + b"\n")
    put("fuzz_profile", "brackets", b"[\n]\n[[Main]]\n=\n==\n[Main\nmnuExit]=1\n")
    put("fuzz_profile", "empty", b"")
    with open(os.path.join(HERE, "..", "..", "lang", "English.ini"), "rb") as f:
        put("fuzz_profile", "shipped-English.ini", f.read())


# --- tables: dBASE III files.
def dbf(fields, records, language=0x65, count=None, header_length=None, record_length=None,
        terminator=True, eof=True):
    rec_len = 1 + sum(w for _, _, w, _ in fields)
    head_len = 32 + 32 * len(fields) + 1
    h = bytearray(32)
    h[0] = 3
    h[1:4] = bytes([126, 12, 12])
    struct.pack_into("<IHH", h, 4, len(records) if count is None else count,
                     head_len if header_length is None else header_length,
                     rec_len if record_length is None else record_length)
    h[29] = language
    out = bytes(h)
    for name, kind, width, dec in fields:
        d = bytearray(32)
        d[0:len(name)] = name.encode("ascii")
        d[11] = ord(kind)
        d[16] = width
        d[17] = dec
        out += bytes(d)
    if terminator:
        out += b"\r"
    for r in records:
        out += r
    if eof:
        out += b"\x1a"
    return out


def dbf_seeds():
    fields = [("NAME", "C", 10, 0), ("DATA", "D", 8, 0), ("VES", "N", 9, 0)]
    recs = [
        b" " + "Песок".encode("cp866").ljust(10) + b"20261212" + b"     1234",
        b"*" + b"deleted".ljust(10) + b"20261212" + b"        7",
        b" " + b"Gravel".ljust(10) + b"        " + b"         ",
        b" " + b"Zzz".ljust(10) + b"20260231" + b"   12.5  ",
        b" " + b"Abc".ljust(10) + b"abcdefgh" + b"   -x    ",
    ]
    good = dbf(fields, recs)
    put("fuzz_dbf", "three-types", good)
    put("fuzz_dbf", "cp1251", dbf(fields, [b" " + "Щебень".encode("cp1251").ljust(10) +
                                            b"20261201" + b"       10"], language=0xC9))
    put("fuzz_dbf", "float-logical", dbf([("F", "F", 6, 2), ("L", "L", 1, 0)],
                                         [b"  1.25T", b"      ?", b" -0.50F"]))
    put("fuzz_dbf", "no-records", dbf(fields, []))
    put("fuzz_dbf", "cut-record", good[:-20])
    put("fuzz_dbf", "cut-header", good[:40])
    put("fuzz_dbf", "count-too-big", dbf(fields, recs, count=1000))
    put("fuzz_dbf", "header-length-zero", dbf(fields, recs, header_length=0))
    put("fuzz_dbf", "record-length-zero", dbf(fields, recs, record_length=0))
    put("fuzz_dbf", "record-shorter-than-fields", dbf(fields, recs, record_length=5))
    put("fuzz_dbf", "header-past-end", dbf(fields, recs, header_length=4000))
    put("fuzz_dbf", "no-terminator", dbf(fields, recs, terminator=False))
    put("fuzz_dbf", "unknown-type", dbf([("X", "M", 10, 0)], [b" " + b"x" * 10]))
    put("fuzz_dbf", "not-a-table", b"This is a text file, not a table.\n")


# --- prepared reports.
def frp_item(kind, rect, rgba, width, align, text, family, size, style):
    out = bytes([kind]) + struct.pack("<4d", *rect) + struct.pack("<4H", *rgba)
    out += struct.pack("<d", width) + bytes([align])
    for s in (text, family):
        b = s.encode("utf-8")
        out += struct.pack("<I", len(b)) + b
    return out + struct.pack("<d", size) + bytes([style])


def frp(pages, geom=(210.0, 297.0, 0), end=None, version=1, extra=b""):
    out = b"\x89TVKFRP\r\n\x1a\n" + struct.pack("<H", version)
    g = struct.pack("<2dB", *geom)
    out += b"GEOM" + struct.pack("<I", len(g)) + g
    for items in pages:
        p = struct.pack("<I", len(items)) + b"".join(items)
        out += b"PAGE" + struct.pack("<I", len(p)) + p
    e = struct.pack("<I", len(pages) if end is None else end)
    return out + extra + b"END " + struct.pack("<I", len(e)) + e


def frp_seeds():
    black = (0, 0, 0, 0xFFFF)
    items = [
        frp_item(0, (10, 10, 190, 20), (0xEEEE, 0xEEEE, 0xEEEE, 0xFFFF), 0.2, 0, "", "", 10, 0),
        frp_item(2, (12, 12, 100, 6), black, 0.2, 1, "Рапорт за 12.12.2026", "Arial", 12, 1),
        frp_item(1, (10, 30, 200, 30), black, 0.5, 0, "", "", 10, 0),
        frp_item(2, (12, 40, 50, 5), black, 0.2, 2, "1234 кг", "DejaVu Sans", 9, 3),
    ]
    good = frp([items, items[1:2]])
    put("fuzz_frp", "two-pages", good)
    put("fuzz_frp", "landscape-empty-page", frp([[]], geom=(297.0, 210.0, 1)))
    put("fuzz_frp", "no-pages", frp([]))
    put("fuzz_frp", "unknown-section", frp([items[:1]], extra=b"XTRA\x03\x00\x00\x00abc"))
    put("fuzz_frp", "truncated-in-version", good[:12])
    put("fuzz_frp", "truncated-in-item", good[:120])
    put("fuzz_frp", "truncated-by-one", good[:-1])
    put("fuzz_frp", "trailing-garbage", good + b"junk")
    put("fuzz_frp", "wrong-page-count", frp([items], end=5))
    put("fuzz_frp", "newer-version", frp([items], version=9))
    put("fuzz_frp", "not-a-report", b"%PDF-1.4\n")


if __name__ == "__main__":
    reply_seeds()
    sim_seeds()
    profile_seeds()
    dbf_seeds()
    frp_seeds()
