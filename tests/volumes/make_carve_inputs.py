#!/usr/bin/env python3
"""Files of every kind the carving checks, made at test time: pictures by
libjpeg's cjpeg and libtiff's ppm2tiff and tiffcp (from a PPM written here)
and written here by their formats' rules (PNG, GIF, BMP), archives by
Python's zipfile and gzip and by 7-Zip, RAR archives written here by their
formats' rules (no free tool writes RAR) and tested whole by 7-Zip, a compound document by libgsf, a
database by Python's sqlite3, a sound by its wave module and by LAME, a
video's box tree and a PDF with its cross-reference table written here.
Deterministic: the same bytes on every run.
    make_carve_inputs.py FOLDER [VARIANTS]
"""
import gzip
import io
import os
import random
import sqlite3
import struct
import subprocess
import sys
import uuid
import wave
import zipfile
import zlib

out = ""  # where the files go (main)
V = 0  # added to every seed: a variant's files are of other bytes
rng = random.Random(38)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def picture(width, height, seed):
    """RGB bytes of a picture with shapes and noise: it compresses, but not to nothing."""
    r = random.Random(seed + V)
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows += bytes(((x * 3 + seed) & 255, (y * 5 + x // 7) & 255, (x * y // 50 + r.randrange(24)) & 255))
    return bytes(rows)


def ppm(width, height, seed):
    return b"P6\n%d %d\n255\n" % (width, height) + picture(width, height, seed)


def jpeg(name, width, height, seed, *options):
    ppm_path = os.path.join(out, name + ".ppm")
    write(name + ".ppm", ppm(width, height, seed))
    subprocess.run(["cjpeg", "-quality", "90", *options, "-outfile", os.path.join(out, name), ppm_path], check=True)
    os.remove(ppm_path)


def exif_segment(model, taken):
    """An APP1 segment of EXIF as cameras write it: IFD0 with the camera's
    model and a pointer to the EXIF IFD, which holds when the photo was taken."""
    model += b"\x00"
    taken += b"\x00"
    ifd0 = 8
    exif_ifd = ifd0 + 2 + 2 * 12 + 4
    model_at = exif_ifd + 2 + 12 + 4
    taken_at = model_at + len(model)
    tiff = b"II*\x00" + struct.pack("<I", ifd0)
    tiff += struct.pack("<H", 2) + struct.pack("<HHII", 0x0110, 2, len(model), model_at) + \
        struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x9003, 2, len(taken), taken_at) + struct.pack("<I", 0)
    tiff += model + taken
    body = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def png(width, height, seed):
    raw = bytearray()
    pixels = picture(width, height, seed)
    for y in range(height):
        raw += b"\x00" + pixels[y * width * 3:(y + 1) * width * 3]
    data = zlib.compress(bytes(raw), 6)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    idats = b"".join(chunk(b"IDAT", data[i:i + 8192]) for i in range(0, len(data), 8192))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"tEXt", b"Comment\x00made for the carving tests") + idats + chunk(b"IEND", b""))


def gif(width, height, seed):
    """An 8-bit GIF whose LZW codes are all literals, a clear code every 254 of them (the code size stays 9)."""
    r = random.Random(seed + V)
    palette = bytes(r.randrange(256) for _ in range(768))
    indices = [(x * 7 + y * 3 + r.randrange(4)) & 255 for y in range(height) for x in range(width)]
    codes = []
    for i, v in enumerate(indices):
        if i % 254 == 0:
            codes.append(256)
        codes.append(v)
    codes.append(257)
    bits, nbits, packed = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 9
        while nbits >= 8:
            packed.append(bits & 255)
            bits >>= 8
            nbits -= 8
    if nbits:
        packed.append(bits & 255)
    blocks = b"".join(bytes([len(packed[i:i + 255])]) + packed[i:i + 255] for i in range(0, len(packed), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + palette +
            b"\x21\xfe\x0cmade by test\x00" +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08" + blocks + b"\x00\x3b")


def pdf(pages, seed, title=None):
    r = random.Random(seed + V)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(pages)) +
               b"] /Count %d >>" % pages]
    for i in range(pages):
        text = " ".join("word%d" % r.randrange(100000) for _ in range(400)).encode()
        stream = zlib.compress(b"BT /F1 12 Tf 72 720 Td (" + text + b") Tj ET")
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R >>" % (4 + 2 * i))
        objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream")
    info = b""
    if title:
        objects.append(b"<< /Title (" + title + b") /Producer (make_carve_inputs.py) >>")
        info = b" /Info %d 0 R" % len(objects)
    body = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, obj in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % n + obj + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Size %d /Root 1 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, info, xref)
    return bytes(body)


def text(words, seed):
    r = random.Random(seed + V)
    return " ".join("w%d" % r.randrange(5000) for _ in range(words)).encode()


def zipped(entries, stored_first=None):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        if stored_first:
            z.writestr(zipfile.ZipInfo(stored_first[0], (2024, 1, 1, 0, 0, 0)), stored_first[1],
                       compress_type=zipfile.ZIP_STORED)
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, compress_type=zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


def bmp(width, height, seed):
    pixels = picture(width, height, seed)
    row = (width * 3 + 3) // 4 * 4
    rows = b"".join(pixels[y * width * 3:(y + 1) * width * 3].ljust(row, b"\x00") for y in range(height))
    return (b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0) + rows)


def database(rows, seed):
    path = os.path.join(out, "contacts.sqlite")
    if os.path.exists(path):
        os.remove(path)
    r = random.Random(seed + V)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, notes TEXT)")
    db.executemany("INSERT INTO people (name, notes) VALUES (?, ?)",
                   [("person %d" % i, " ".join("n%d" % r.randrange(9999) for _ in range(30))) for i in range(rows)])
    db.commit()
    db.close()


def sound(seconds, seed):
    r = random.Random(seed + V)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", (i * 97 % 20000) - 10000 + r.randrange(200))
                               for i in range(8000 * seconds)))
    return buffer.getvalue()




def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tiff(name, width, height, seed, big_endian=False, make=None):
    ppm_path = os.path.join(out, name + ".ppm")
    write(name + ".ppm", ppm(width, height, seed))
    path = os.path.join(out, name)
    run("ppm2tiff", "-c", "lzw", "-r", "16", ppm_path, path + ".tmp")
    run("tiffcp", "-B" if big_endian else "-L", path + ".tmp", path)
    if make:
        run("tiffset", "-s", "271", make, path)
        run("tiffset", "-s", "272", "D750", path)
        run("tiffset", "-s", "306", "2023:08:09 10:11:12", path)
    os.remove(path + ".tmp")
    os.remove(ppm_path)


def compound(name, streams):
    folder = os.path.join(out, name + ".parts")
    os.makedirs(folder, exist_ok=True)
    for stream, data in streams:
        with open(os.path.join(folder, stream), "wb") as f:
            f.write(data)
    path = os.path.join(out, name)
    if os.path.exists(path):
        os.remove(path)
    run("gsf", "createole", path, *[os.path.join(folder, stream) for stream, _ in streams])
    for stream, _ in streams:
        os.remove(os.path.join(folder, stream))
    os.rmdir(folder)


def summary_information(title):
    """A compound file's summary information as Office writes it: the property set stream's header, one
    property set of the code page (Windows-1252) and the title."""
    t = title.encode("cp1252") + b"\x00"
    props = [(1, struct.pack("<HHhH", 2, 0, 1252, 0)),
             (2, struct.pack("<HHI", 0x1E, 0, len(t)) + t + bytes(-len(t) % 4))]
    table, body = b"", b""
    for pid, value in props:
        table += struct.pack("<II", pid, 8 + 8 * len(props) + len(body))
        body += value
    pset = struct.pack("<II", 8 + len(table) + len(body), len(props)) + table + body
    fmtid = uuid.UUID("f29f85e0-4ff9-1068-ab91-08002b27b3d9").bytes_le
    return (struct.pack("<HHI", 0xFFFE, 0, 0x00020006) + bytes(16) + struct.pack("<I", 1) + fmtid +
            struct.pack("<I", 48) + pset)


def mp3(name, seconds, seed, *options):
    write(name + ".wav", sound(seconds, seed))
    path = os.path.join(out, name)
    run("lame", "--quiet", "-b", "64", *options, path + ".wav", path)
    os.remove(path + ".wav")


def seven_zip(name, entries):
    folder = os.path.join(out, name + ".parts")
    os.makedirs(folder, exist_ok=True)
    for entry, data in entries:
        with open(os.path.join(folder, entry), "wb") as f:
            f.write(data)
        os.utime(os.path.join(folder, entry), (1704067200, 1704067200))
    path = os.path.abspath(os.path.join(out, name))
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(["7z", "a", "-t7z", "-mx=5", "-mtm=off", "-mtc=off", "-mta=off", path,
                    *[entry for entry, _ in entries]], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    for entry, _ in entries:
        os.remove(os.path.join(folder, entry))
    os.rmdir(folder)


def box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def movie(brand, samples, seed):
    """A box tree as a camera writes it: ftyp, the media data, then moov whose
    chunk offset table points into mdat."""
    r = random.Random(seed + V)
    chunks = [bytes(r.randrange(256) for _ in range(r.randrange(3000, 9000))) for _ in range(samples)]
    ftyp = box(b"ftyp", brand + struct.pack(">I", 0x200) + brand + b"isom")
    mdat_at = len(ftyp)
    offsets, at = [], mdat_at + 8
    for c in chunks:
        offsets.append(at)
        at += len(c)
    mdat = box(b"mdat", b"".join(chunks))
    stbl = box(b"stbl", box(b"stsd", struct.pack(">II", 0, 0)) +
               box(b"stsz", struct.pack(">III", 0, 0, len(chunks)) + b"".join(struct.pack(">I", len(c)) for c in chunks)) +
               box(b"stco", struct.pack(">II", 0, len(offsets)) + b"".join(struct.pack(">I", o) for o in offsets)))
    trak = box(b"trak", box(b"tkhd", bytes(84)) + box(b"mdia", box(b"mdhd", bytes(24)) + box(b"minf", stbl)))
    moov = box(b"moov", box(b"mvhd", bytes(100)) + trak)
    return ftyp + mdat + moov


def vint(n):
    """A RAR 5 number: 7 bits a byte, low first, the high bit set on all but the last."""
    out = bytearray()
    while True:
        low, n = n & 0x7F, n >> 7
        out.append(low | (0x80 if n else 0))
        if not n:
            return bytes(out)


def rar5_header(kind, fields, data_size=None):
    body = vint(kind) + vint(2 if data_size is not None else 0)
    if data_size is not None:
        body += vint(data_size)
    body += fields
    size = vint(len(body))
    return struct.pack("<I", zlib.crc32(size + body)) + size + body


def rar5(entries):
    """RAR 5 with its files stored: the main header, a file header (time and CRC-32 given) before each file's
    bytes, the end of archive."""
    out = b"Rar!\x1a\x07\x01\x00" + rar5_header(1, vint(0))
    for name, data in entries:
        fields = vint(0x0002 | 0x0004) + vint(len(data)) + vint(0x20) + struct.pack("<II", 1704067200, zlib.crc32(data))
        fields += vint(0) + vint(0) + vint(len(name)) + name  # stored; written on Windows
        out += rar5_header(2, fields, data_size=len(data)) + data
    return out + rar5_header(5, vint(0))


def rar4_block(kind, flags, body, data_size=None):
    if data_size is not None:
        flags |= 0x8000
    head = bytes([kind]) + struct.pack("<HH", flags, 7 + (4 if data_size is not None else 0) + len(body))
    head += (struct.pack("<I", data_size) if data_size is not None else b"") + body
    return struct.pack("<H", zlib.crc32(head) & 0xFFFF) + head


def rar4(entries):
    """RAR 2.9 to 4.x with its files stored: the marker block, the archive header, a file block before each
    file's bytes, the end of archive."""
    out = b"Rar!\x1a\x07\x00" + rar4_block(0x73, 0, bytes(6))
    for name, data in entries:
        body = struct.pack("<IBIIBBHI", len(data), 2, zlib.crc32(data), 0x58210000, 20, 0x30, len(name), 0x20) + name
        out += rar4_block(0x74, 0, body, data_size=len(data)) + data
    return out + rar4_block(0x7B, 0x4000, b"")


def rar(name, make, entries):
    write(name, make(entries))
    run("7z", "t", os.path.join(out, name))  # 7-Zip reads it whole, every CRC


def make_all():
    """Every file, into out."""
    global rng
    rng = random.Random(38 + V)
    jpeg("photo restart.jpg", 640, 480, 1, "-restart", "2")
    jpeg("camera photo.jpg", 320, 240, 29)
    with open(os.path.join(out, "camera photo.jpg"), "rb") as f:
        plain = f.read()
    write("camera photo.jpg", plain[:2] + exif_segment(b"NIKON D750", b"2024:05:17 14:03:22") + plain[2:])
    jpeg("photo plain.jpg", 500, 400, 2)
    jpeg("photo progressive.jpg", 480, 360, 3, "-progressive")
    write("diagram.png", png(400, 300, 4))
    write("small.png", png(60, 40, 5))
    write("lost chart.png", png(200, 160, 36))  # the maker leaves it in clusters in use that no record claims
    write("animation.gif", gif(300, 200, 6))
    write("report.pdf", pdf(12, 7))
    write("letter.pdf", pdf(3, 8, title=b"Letter to the bank \\(copy\\)"))
    write("archive.zip", zipped([("notes/a.txt", text(20000, 9)), ("notes/b.txt", text(15000, 10)),
                                 ("picture.bin", bytes(rng.randrange(256) for _ in range(40000)))]))
    CORE = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<cp:coreProperties '
            b'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Minutes of the May meeting &amp; plans</dc:title>'
            b'<dc:creator>test</dc:creator></cp:coreProperties>')
    META = (b'<?xml version="1.0" encoding="UTF-8"?><office:document-meta '
            b'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            b'<office:meta><dc:title>Budget 2025 &#x2013; Q3</dc:title></office:meta></office:document-meta>')
    write("document.docx", zipped([("[Content_Types].xml", b"<Types/>"), ("_rels/.rels", b"<Relationships/>"),
                                   ("docProps/core.xml", CORE), ("word/document.xml", text(30000, 11))]))
    write("sheet.ods", zipped([("content.xml", text(25000, 12)), ("meta.xml", META),
                               ("META-INF/manifest.xml", b"<manifest/>")],
                              stored_first=("mimetype", b"application/vnd.oasis.opendocument.spreadsheet")))
    write("log.gz", gzip.compress(text(60000, 13), mtime=0))
    write("scan.bmp", bmp(200, 150, 14))
    database(3000, 15)
    write("voice.wav", sound(6, 16))

    tiff("print.tif", 420, 300, 17)
    tiff("print big-endian.tif", 300, 200, 18, big_endian=True)
    tiff("camera.nef", 360, 240, 19, make="NIKON CORPORATION")
    compound("letter.doc", [("WordDocument", text(9000, 20)), ("1Table", text(300, 21)), ("CompObj", b"\x01\xfe" + bytes(60)),
                            ("\x05SummaryInformation", summary_information("Lettre à la banque"))])
    # libgsf reads the title back as Office would.
    assert subprocess.run(["gsf", "props", os.path.join(out, "letter.doc"), "dc:title"], check=True, capture_output=True,
                          text=True).stdout.strip() == '= "Lettre \\303\\240 la banque"'

    compound("budget.xls", [("Workbook", text(4000, 22)), ("SummaryInformation", bytes(200))])
    mp3("song.mp3", 5, 23)
    mp3("tagged song.mp3", 4, 24, "--resample", "44.1", "--tt", "A tagged song", "--ta", "Vantrel", "--add-id3v2")
    seven_zip("backup.7z", [("a.txt", text(20000, 25)), ("b.txt", text(9000, 26))])
    write("clip.mp4", movie(b"isom", 40, 27))
    write("clip.mov", movie(b"qt  ", 25, 28))
    rar("backup.rar", rar5, [(b"notes.txt", text(8000, 30)), (b"photo.bin", bytes(rng.randrange(256) for _ in range(30000)))])
    rar("old backup.rar", rar4, [(b"list.txt", text(6000, 31)), (b"table.bin", bytes(rng.randrange(256) for _ in range(9000)))])

def main():
    global out, V
    # FOLDER [VARIANTS]: with VARIANTS, that many sets in FOLDER/0, FOLDER/1, ..., each of other bytes.
    variants = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    for variant in range(max(variants, 1)):
        out = os.path.join(sys.argv[1], str(variant)) if variants else sys.argv[1]
        os.makedirs(out, exist_ok=True)
        V = 1000 * variant
        make_all()


main()
