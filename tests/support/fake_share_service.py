"""The video-site mode of fake_service.py: plays the parts of the sites
that keep state between requests.

- Authorisation pages (any GET whose path ends in "/authorize"): answer 302
  to the query's redirect_uri with "code" and the query's "state" (the
  browser, curl -sL, follows it to the program's loopback listener). The
  command {"cmd": "share_authorize", "answer": "code" | "deny" | "none"}
  makes later pages send a code, "error=access_denied", or a page with no
  redirect at all. Codes are "CODE-<n>"; each remembers the page's
  code_challenge.
- Token exchanges: every record whose form, JSON or query carries "code" and
  "code_verifier" gets "pkce_ok": base64url(SHA-256(verifier)) equals the
  challenge of that code's page (hashlib, base64).
- YouTube resumable sessions: POST .../youtube/upload answers 200 with
  "Location" on this service's /youtube/session (a new session: nothing
  received, chunks counted from 1 again); PUTs there take
  "Content-Range: bytes a-b/n" chunks in order (308 with
  "Range: bytes=0-<last>"; the last chunk 200 {"id": "VIDEO-1"}) and
  "bytes */n" asks (308 with the Range, none before the first byte).
  {"cmd": "share_fail_chunk", "index": k} makes the k-th chunk (from 1)
  keep only its first half and answer 503.
- tus uploads (Vimeo) on /vimeo/tus: PATCH with "Upload-Offset" equal to
  what arrived (0 starts over) appends and answers 204 with the new "Upload-Offset"; HEAD
  answers it.
- Youku slices on /gupload/upload_slice: the "offset" must be what arrived
  (0 starts over);
  each record gets "slice_md5_ok" (hashlib.md5 of the body against the
  "hash" query value); answers {"offset": new}.
{"cmd": "share_received", "name": "youtube" | "vimeo" | "youku"} answers
{"size": N, "md5": hex} of the bytes assembled so far.
"""

import base64
import hashlib
import json
import threading
import urllib.parse

LOCK = threading.Lock()
STATE = {"answer": "code", "codes": {}, "next_code": 1, "fail_chunk": 0, "chunks": 0,
         "received": {"youtube": b"", "vimeo": b"", "youku": b""}}


def header(entry, name):
    for key, value in entry["headers"]:
        if key.lower() == name.lower():
            return value
    return None


def body(entry):
    return base64.b64decode(entry["body_b64"])


def first(params, name):
    values = params.get(name) or [None]
    return values[0]


def annotate(entry):
    form = entry.get("form")
    fields = {key: values[0] for key, values in form.items()} if form else None
    if fields is None and isinstance(entry.get("json"), dict):
        fields = entry["json"]
    if not fields:
        fields = {key: values[0] for key, values in entry["query_params"].items()}
    if fields and "code" in fields and "code_verifier" in fields:
        with LOCK:
            challenge = STATE["codes"].get(fields["code"])
        digest = hashlib.sha256(str(fields["code_verifier"]).encode("ascii")).digest()
        made = base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")
        entry["pkce_ok"] = challenge is not None and made == challenge
    if entry["path"].endswith("/gupload/upload_slice"):
        entry["slice_md5_ok"] = hashlib.md5(body(entry)).hexdigest() == first(entry["query_params"], "hash")


def authorize(entry):
    params = entry["query_params"]
    redirect = first(params, "redirect_uri")
    state = first(params, "state") or ""
    with LOCK:
        answer = STATE["answer"]
        code = "CODE-%d" % STATE["next_code"]
        STATE["next_code"] += 1
        STATE["codes"][code] = first(params, "code_challenge")
    if answer == "none" or not redirect:
        return 200, [["Content-Type", "text/html"]], b"<html>Sign in</html>"
    query = {"state": state}
    if answer == "deny":
        query["error"] = "access_denied"
    else:
        query["code"] = code
    target = redirect + ("&" if "?" in redirect else "?") + urllib.parse.urlencode(query)
    return 302, [["Location", target]], b""


def youtube_chunk(entry):
    size_text = header(entry, "Content-Range") or ""
    unit, _, byte_range = size_text.partition(" ")
    span, _, total = byte_range.partition("/")
    with LOCK:
        received = STATE["received"]["youtube"]
        if unit != "bytes" or not total.isdigit():
            return 400, [], b"bad range"
        total = int(total)
        if span != "*":
            start, _, end = span.partition("-")
            data = body(entry)
            if int(start) != len(received) or int(end) - int(start) + 1 != len(data):
                return 400, [], b"out of order"
            STATE["chunks"] += 1
            if STATE["chunks"] == STATE["fail_chunk"]:
                STATE["received"]["youtube"] = received + data[:len(data) // 2]
                return 503, [], b"try again"
            received = STATE["received"]["youtube"] = received + data
        if len(received) == total:
            return 200, [["Content-Type", "application/json"]], json.dumps({"id": "VIDEO-1"}).encode()
        headers = [["Range", "bytes=0-%d" % (len(received) - 1)]] if received else []
        return 308, headers, b""


def tus(entry):
    with LOCK:
        received = STATE["received"]["vimeo"]
        if entry["method"] == "PATCH":
            if header(entry, "Upload-Offset") == "0":
                received = b""
            if header(entry, "Upload-Offset") != str(len(received)):
                return 409, [], b"offset"
            received = STATE["received"]["vimeo"] = received + body(entry)
            return 204, [["Upload-Offset", str(len(received))], ["Tus-Resumable", "1.0.0"]], b""
        return 200, [["Upload-Offset", str(len(received))], ["Tus-Resumable", "1.0.0"]], b""


def youku_slice(entry):
    params = entry["query_params"]
    with LOCK:
        received = STATE["received"]["youku"]
        if first(params, "offset") == "0":
            received = b""
        if first(params, "offset") != str(len(received)):
            return 400, [], b"offset"
        received = STATE["received"]["youku"] = received + body(entry)
        return 200, [["Content-Type", "application/json"]], json.dumps({"offset": len(received)}).encode()


def reply(entry):
    path, method = entry["path"], entry["method"]
    if method == "GET" and path.endswith("/authorize"):
        return authorize(entry)
    if method == "POST" and path.endswith("/youtube/upload"):
        location = "http://%s/youtube/session" % header(entry, "Host")
        with LOCK:
            STATE["received"]["youtube"] = b""
            STATE["chunks"] = 0
        return 200, [["Location", location]], b""
    if method == "PUT" and path.endswith("/youtube/session"):
        return youtube_chunk(entry)
    if method in ("PATCH", "HEAD") and path.endswith("/vimeo/tus"):
        return tus(entry)
    if method == "POST" and path.endswith("/gupload/upload_slice"):
        return youku_slice(entry)
    return None


def command(command):
    name = command.get("cmd")
    with LOCK:
        if name == "share_authorize":
            STATE["answer"] = command["answer"]
            return {"ok": True}
        if name == "share_fail_chunk":
            STATE["fail_chunk"] = command["index"]
            STATE["chunks"] = 0
            return {"ok": True}
        if name == "share_received":
            data = STATE["received"][command["name"]]
            return {"size": len(data), "md5": hashlib.md5(data).hexdigest()}
    return None
