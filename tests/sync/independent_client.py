#!/usr/bin/env python3
"""A second client of the sync service, written from the published wire format
alone (binary message, AES envelope, HTTP channel) with Python's standard library
and the openssl command for AES. It starts kobu-sync-server on a free loopback
port and checks that the two understand each other.

usage: independent_client.py <path to kobu-sync-server>
"""
import datetime
import hashlib
import http.client
import json
import os
import selectors
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zlib

PASSWORD = "Qz7#kLw2_Tn9xR"
SERVICE = "SyncServerService"


# ---- AES envelope ------------------------------------------------------------
def aes(data: bytes, password: str, decrypt: bool) -> bytes:
    key = hashlib.sha256(password.encode("utf-8")).hexdigest()
    cmd = ["openssl", "enc", "-aes-256-cbc", "-K", key, "-iv", "00" * 16, "-nopad"]
    if decrypt:
        cmd.append("-d")
    return subprocess.run(cmd, input=data, capture_output=True, check=True).stdout


def envelope(message: bytes, password: str = PASSWORD) -> bytes:
    padded = message + b"\0" * (-len(message) % 16)
    return b"ROENV" + bytes([3]) + b"AES" + struct.pack("<i", len(message)) + aes(padded, password, False)


def open_envelope(data: bytes, password: str = PASSWORD) -> bytes:
    assert data[:5] == b"ROENV", "reply is not enveloped"
    n = data[5]
    assert data[6:6 + n] == b"AES", "unexpected envelope marker"
    rest = data[6 + n:]
    length = struct.unpack("<i", rest[:4])[0]
    return aes(rest[4:], password, True)[:length]


# ---- binary message ----------------------------------------------------------
def lstr(b: bytes) -> bytes:
    return struct.pack("<i", len(b)) + b


def utf8(s: str) -> bytes:
    return lstr(s.encode("utf-8"))


def variant(v) -> bytes:
    if isinstance(v, bool):
        return struct.pack("<ii", 0x0B, 1 if v else 0)
    if isinstance(v, int):
        return struct.pack("<ii", 0x03, v)
    if isinstance(v, float):
        return struct.pack("<id", 0x05, v)
    if isinstance(v, str):
        return struct.pack("<i", 0x08) + utf8(v)
    raise TypeError(v)


def message(client: uuid.UUID, body: bytes, compress: bool = False, kind: int = 0) -> bytes:
    flags = 0
    if compress:
        body = zlib.compress(body)
        flags = 1
    return b"RO107" + bytes([flags, kind]) + b"\0" * 5 + client.bytes_le + body


def process_request(func: str, args, stream: bytes = b"") -> bytes:
    body = lstr(SERVICE.encode()) + lstr(b"ProcessRequest") + utf8(func) + utf8("")
    body += b"\x01" + struct.pack("<i", len(args)) + b"".join(variant(a) for a in args)
    body += b"\x01" + lstr(stream)
    return body


class Reader:
    def __init__(self, data: bytes):
        self.d, self.p = data, 0

    def take(self, n):
        assert self.p + n <= len(self.d), "reply too short"
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def lstr(self):
        return self.take(self.i32())

    def variant(self):
        code = self.i32()
        if code in (0x08, 0x102):
            return self.lstr().decode("utf-8")
        if code == 0x100:
            return self.lstr().decode("cp1252")
        if code == 0x03:
            return self.i32()
        if code == 0x0B:
            return self.i32() != 0
        if code == 0x05:
            return struct.unpack("<d", self.take(8))[0]
        raise AssertionError("unexpected variant code %#x" % code)

    def binary(self):
        return self.lstr() if self.take(1) == b"\x01" else None


def parse(msg: bytes, client: uuid.UUID):
    assert msg[:5] == b"RO107", "no message signature"
    assert uuid.UUID(bytes_le=msg[12:28]) == client, "client id not echoed"
    body = zlib.decompress(msg[28:]) if msg[5] & 1 else msg[28:]
    return msg[5], msg[6], Reader(body)


# ---- the exchange ------------------------------------------------------------
def post(port: int, data: bytes):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    conn.request("POST", "/bin", body=data, headers={
        "Content-Type": "application/octet-stream", "User-Agent": "RemObjects SDK"})
    r = conn.getresponse()
    out = (r.status, r.read())
    conn.close()
    return out


def now_days() -> float:
    now = datetime.datetime.now()
    delta = now - datetime.datetime(1899, 12, 30)
    return delta.days + delta.seconds / 86400.0


def read_port(server: subprocess.Popen, seconds: float) -> int:
    """The port of the server's "listening on" line, read within the deadline."""
    deadline = time.monotonic() + seconds
    sel = selectors.DefaultSelector()
    sel.register(server.stdout, selectors.EVENT_READ)
    buffered = b""
    fd = server.stdout.fileno()
    while time.monotonic() < deadline:
        if not sel.select(timeout=max(0.0, deadline - time.monotonic())):
            break
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        buffered += chunk
        for line in buffered.decode(errors="replace").splitlines():
            if "listening on" in line:
                return int(line.strip().rsplit(":", 1)[1])
    raise RuntimeError("the server did not say where it listens: %r" % buffered)


def main() -> int:
    tmp = tempfile.TemporaryDirectory()
    server = subprocess.Popen([sys.argv[1], "--port", "0", "--test-functions", "--demo",
                               "--db", os.path.join(tmp.name, "server.sqlite")],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    failures = []

    def check(cond, what):
        print(("ok   " if cond else "FAIL ") + what)
        if not cond:
            failures.append(what)

    try:
        port = read_port(server, 60)
        client = uuid.uuid4()

        # GetServerTime, with the service name spelled differently and the
        # operation in lower case.
        body = lstr(b"SyncSErverService") + lstr(b"getservertime")
        status, reply = post(port, envelope(message(client, body)))
        flags, kind, r = parse(open_envelope(reply), client)
        check(status == 200 and kind == 0, "GetServerTime answers 200 with a message")
        check(r.lstr() == SERVICE.encode() and r.lstr() == b"GetServerTimeResponse", "response names")
        check(abs(struct.unpack("<d", r.take(8))[0] - now_days()) < 0.01, "server time is now")

        # ProcessRequest with arguments and a transport stream.
        status, reply = post(port, envelope(message(client, process_request("ECHO", ["h\u00e9llo", 5], b"png"))))
        flags, kind, r = parse(open_envelope(reply), client)
        r.lstr(), r.lstr()
        check(status == 200 and r.variant() == "h\u00e9llo" and r.binary() == b"png", "ECHO round trip")

        # Compressed both ways.
        big = "x" * 12000
        status, reply = post(port, envelope(message(client, process_request("ECHO", [big]), compress=True)))
        flags, kind, r = parse(open_envelope(reply), client)
        r.lstr(), r.lstr()
        check(status == 200 and flags == 1 and r.variant() == big, "compressed request and response")

        # An unknown function is an exception message with status 500.
        status, reply = post(port, envelope(message(client, process_request("NOPE", []))))
        flags, kind, r = parse(open_envelope(reply), client)
        r.lstr()
        check(status == 500 and kind == 1 and r.lstr() == b"Unknown function: NOPE", "unknown function")

        # The demo organiser logs in and reads the shows assigned to them.
        status, reply = post(port, envelope(message(client, process_request("KOBUMODEL", ["demo", "ENV", -1, ""]))))
        flags, kind, r = parse(open_envelope(reply), client)
        check(status == 500 and kind == 1, "no environment without a login")
        status, reply = post(port, envelope(message(client, process_request("KOBUAUTHENTICATE", ["demo", "demo"]))))
        flags, kind, r = parse(open_envelope(reply), client)
        r.lstr(), r.lstr()
        check(status == 200 and json.loads(r.variant())["status"] == "OK", "demo login")
        status, reply = post(port, envelope(message(client, process_request("KOBUMODEL", ["demo", "ENV", -1, ""]))))
        flags, kind, r = parse(open_envelope(reply), client)
        r.lstr(), r.lstr()
        env = json.loads(r.variant())
        check(status == 200 and [p["id"] for p in env["projects"]] == ["4711", "4712", "4713", "4714"],
              "environment of the demo organiser")

        # The wrong password: the server cannot read the request.
        status, reply = post(port, envelope(message(client, process_request("ECHO", [])), "wrong"))
        check(status == 500 and open_envelope(reply, "wrong")[:5] != b"RO107", "wrong password is refused")
    except Exception as e:  # noqa: BLE001 - report and fail
        failures.append(repr(e))
        print("FAIL", repr(e))
    finally:
        server.terminate()
        server.wait(timeout=10)
        tmp.cleanup()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
