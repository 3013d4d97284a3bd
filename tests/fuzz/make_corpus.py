#!/usr/bin/env python3
"""Writes the seed corpus of every harness into corpus/<harness>/.

The harnesses split their input with FuzzedDataProvider: texts are taken from the front, each ended
by a backslash and a character other than a backslash (a doubled backslash stands for one); choices
and numbers are taken from the back, one byte each (eight for a 64-bit number, the most significant
last in the file). Run it again after changing a seed; the files it writes are committed.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.front = bytearray()
        self.back = []  # bytes in the order the harness takes them from the end

    def text(self, s):
        self.front += s.encode().replace(b"\\", b"\\\\") + b"\\ "
        return self

    def rest(self, s):
        self.front += s if isinstance(s, bytes) else s.encode()
        return self

    def choice(self, value):
        self.back.append(value)
        return self

    def int64(self, value):
        self.back.extend((value + 2**63).to_bytes(8, "big"))
        return self

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def cookie_merge(old, *headers):
    seed = Seed().text(old)
    for name, value in headers:
        names = ["Set-Cookie", "set-cookie", "SET-COOKIE", "Content-Type"]
        if name in names:
            seed.choice(0).choice(names.index(name))
        else:
            seed.choice(1).text(name)
        seed.text(value)
    return seed.bytes()


def charset(declared, body, content_type=None):
    names = ["utf-8", "gbk", "gb2312", "GB18030", "big5", "iso-8859-1", "windows-1252", "us-ascii",
             "utf-16", "shift_jis", "koi8-r"]
    seed = Seed()
    if declared is not None:
        seed.choice(1).choice(names.index(declared))
    else:
        seed.choice(0).text(content_type)
    return seed.rest(body).bytes()


def text_routines(size, text, start, end, uin):
    return Seed().int64(size).text(text).text(start).text(end).rest(uin).bytes()


def cookie_list_lines(*lines):
    seed = Seed().choice(1)
    for line in lines:
        seed.text(line)
    return seed.bytes()


def cookie_list_string(text):
    return Seed().choice(0).rest(text).bytes()


def request(referer="", cookie="", agent="", raw="", post=None):
    seed = Seed().text(referer).text(cookie).text(agent).text(raw)
    if post is None:
        seed.choice(0)
    else:
        seed.choice(1).text(post[0]).rest(post[1])
    return seed.bytes()


def distinct_lines(size):
    out, i = [], 0
    while sum(map(len, out)) < size:
        out.append(f"X-Name-{i}: value {i}\r\n")
        i += 1
    return "".join(out).encode()


def folded_lines(size):
    return b"X-Long: start\r\n" + b" x\r\n" * (size // 4)


SEEDS = {
    "fuzz_cookie_merge": {
        "common-form": cookie_merge("", ("Set-Cookie", "sid=1; Path=/; HttpOnly")),
        "replace-add-delete": cookie_merge("a=1; b=2; gone=x;", ("Set-Cookie", "b=3; Path=/"),
                                           ("set-cookie", "gone=; expires=Thu, 01 Jan 1970 00:00:00 GMT"),
                                           ("Set-Cookie", "n=new, m=2")),
        "no-set-cookie": cookie_merge(" uin=o0123; skey=@abc;;p_uin=o0123;", ("Content-Type", "text/html")),
        "line-breaks": cookie_merge("a=1\r\nb=2\rc=3", ("Set-Cookie", "=x\r,b=2"), ("X-Other", "c=9")),
    },
    "fuzz_charset": {
        "declared-wins": charset("utf-8", '<meta charset="gbk"><p>\u4f60\u597d</p>'.encode()),
        "gbk": charset("gbk", "\u4e2d\u6587".encode("gbk")),
        "meta-http-equiv": charset(None, b'<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />',
                                   "application/json"),
        "xml-declaration": charset(None, b'<?xml version="1.0" encoding="UTF-8"?><a/>', ""),
        "bad-utf8": charset("utf-8", b"ok \xff"),
    },
    "fuzz_raw_headers": {
        "request": b"Referer: http://qun.example/group\r\nCookie: a=1; b=2\r\nX-Token: t\r\n",
        "folded-and-repeated": b"A: 1\r\nB: 2\r\na: 3\r\n more\r\n\tand more\r\ngarbage\r\n: x\r\n\r\nC: 4",
        "lone-breaks": b"A: 1\nB: 2\rC: 3\r\n lost",
        # Regression: many distinct lines and many folded lines used to take quadratic time.
        "regression-distinct-lines": distinct_lines(512 * 1024),
        "regression-folded-lines": folded_lines(256 * 1024),
    },
    "fuzz_json": {
        "group-list": b'callback({"ec":0,"join":[{"gc":123,"gn":"\\u7fa4","owner":1}],"manage":[]});',
        "file-list": b'{"ec":0,"file_list":[{"type":1,"id":"/abc","name":"a.txt","size":1024,"bus_id":102}]}',
        "numbers": b'{"a":-0,"b":0012,"c":1e400,"d":12345678901234567890123}',
        "nested": b"[" * 100 + b"]" * 100,
        "bom": b'\xef\xbb\xbf{"x":"\\ud83d\\ude00"}',
        # A name and a value that open with U+FEFF keep it (it is no byte order mark there).
        "regression-feff-opens-a-name": b'\xef\xbb\xbf{"\xef\xbb\xbf{\xff\xff\xb6x":"\xef\xbb\xbf4"}',
        "regression-two-feff-open-a-name": b'\xef\xbb\xbf{"\xef\xbb\xbf\xef\xbb\xbf{b":"\xef\xbb\xbf\xbf(5"}',
    },
    "fuzz_text_routines": {
        "uin": text_routines(1536, 'token="abc";', 'token="', '"', "o0012345"),
        "units": text_routines(5 * 1024**5 + 123, "<a>x</a>", "<a>", "</a>", "oo00"),
        "negative": text_routines(-1, "", "", "", ""),
    },
    "fuzz_cookie_list": {
        "list": cookie_list_lines("uin=o0123", " skey=@abc", " p_skey=x=y", ""),
        "string": cookie_list_string("uin=o0123; skey=@abc;\r\nflag;;a=1\r"),
    },
    "fuzz_request_headers": {
        "plain": request("http://qun.example/group", "a=1; b=2", "Mozilla/5.0", "X-Token: t\r\n"),
        "post": request("r", "a=1", "", "Content-Type: text/xml", ("application/x-www-form-urlencoded", "x=1")),
        # Regression: a line break in a field used to change the request's headers.
        "regression-referer-lf": request("i\nx", "a=1"),
        "regression-cookie-adds-header": request("r", "a=1\r\nX-Evil: 1"),
        "regression-referer-ends-block": request("r\r\n\r\nX: y", "a=1", "agent"),
        "nul-in-raw-text": request("", "", "", "X-Token: a\0b"),
        # Regression of the harness itself: a caller's Content-Length on a GET announces a body
        # that never comes; the recorder must not wait for it.
        "regression-content-length-on-a-get": request("", "", "", "content-length:18030"),
    },
}


def main():
    for harness, seeds in SEEDS.items():
        folder = os.path.join(HERE, "corpus", harness)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
