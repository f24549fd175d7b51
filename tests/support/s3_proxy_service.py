"""The storage-proxy mode of fake_service.py.

Stands in front of an S3-compatible storage (s3rver) the way S3 itself
would judge our requests: every record gets "s3_problems", what is wrong
with it, found with botocore's Signature Version 4 and Python's hashlib:
- the Authorization header: our access key, the region's scope for the day
  of "x-amz-date", and the signature botocore computes over the request as
  it arrived (path and query as sent, the signed headers as received);
- "host", "x-amz-date" and "x-amz-content-sha256" signed, and with a
  session token "x-amz-security-token" signed and equal to it;
- the payload hash: the SHA-256 of the body, or "UNSIGNED-PAYLOAD" on a PUT
  whose signed "Content-MD5" is the base64 MD5 of the body.
A request with problems gets S3's error reply and never reaches the
storage; the others are forwarded (without the credentials, which s3rver
does not check) and its reply comes back as it was. Fault rules of the
service ("status", "delay", "drop", "hold_after") apply before forwarding.

Command: {"cmd": "s3proxy", "upstream": "http://127.0.0.1:<port>",
"access_key", "secret_key", "token" (may be empty), "region"} answers
{"ok": true}; until then every request is refused.
"""

import base64
import hashlib
import http.client
import re
import threading
import urllib.parse

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

UNSIGNED_PAYLOAD = "UNSIGNED-PAYLOAD"
AUTHORIZATION = re.compile(
    r"^AWS4-HMAC-SHA256 Credential=([^/]+)/(\d{8})/([^/]+)/s3/aws4_request, ?"
    r"SignedHeaders=([a-z0-9;-]+), ?Signature=([0-9a-f]{64})$")
# Headers that go from the client to the storage only hop by hop, or carry
# the credentials the storage does not check.
NOT_FORWARDED = {"authorization", "x-amz-security-token", "host", "connection", "keep-alive",
                 "transfer-encoding", "expect"}
NOT_RETURNED = {"connection", "keep-alive", "transfer-encoding", "content-length"}

CONFIG = {}
CONFIG_LOCK = threading.Lock()


def command(message):
    if message.get("cmd") != "s3proxy":
        return None
    with CONFIG_LOCK:
        CONFIG.clear()
        CONFIG.update({key: message.get(key, "") for key in ("upstream", "access_key", "secret_key", "token", "region")})
    return {"ok": True}


def config():
    with CONFIG_LOCK:
        return dict(CONFIG)


def header_map(entry):
    headers = {}
    for name, value in entry["headers"]:
        headers.setdefault(name.lower(), value)
    return headers


def body_of(entry):
    return base64.b64decode(entry["body_b64"])


def signature_problems(entry, headers, settings):
    match = AUTHORIZATION.match(headers.get("authorization", ""))
    if not match:
        return ["no Signature Version 4 Authorization header"]
    access_key, day, region, signed_names, signature = match.groups()
    problems = []
    if access_key != settings["access_key"]:
        problems.append("signed with access key %r" % access_key)
    if region != settings["region"]:
        problems.append("signed for region %r" % region)
    amz_date = headers.get("x-amz-date", "")
    if not amz_date.startswith(day):
        problems.append("scope day %s, x-amz-date %r" % (day, amz_date))
    names = signed_names.split(";")
    if names != sorted(names):
        problems.append("signed headers out of order")
    required = {"host", "x-amz-date", "x-amz-content-sha256"}
    if settings["token"]:
        required.add("x-amz-security-token")
    if entry["method"] == "PUT":
        required.add("content-md5")
    problems += ["%s not signed" % name for name in sorted(required - set(names))]
    missing = [name for name in names if name not in headers]
    if missing:
        return problems + ["signed but not sent: %s" % ", ".join(missing)]

    # What botocore signs for the request as it arrived, at its own date.
    request = AWSRequest(method=entry["method"], url="http://" + headers["host"] + entry["target"],
                         headers={name: headers[name] for name in names})
    request.context["timestamp"] = amz_date
    auth = S3SigV4Auth(Credentials(settings["access_key"], settings["secret_key"], settings["token"] or None),
                       "s3", settings["region"])
    expected = auth.signature(auth.string_to_sign(request, auth.canonical_request(request)), request)
    if expected != signature:
        problems.append("signature does not match botocore's")
    return problems


def content_problems(entry, headers):
    body = body_of(entry)
    payload_hash = headers.get("x-amz-content-sha256", "")
    problems = []
    if payload_hash == UNSIGNED_PAYLOAD:
        if entry["method"] != "PUT":
            problems.append("unsigned payload on a %s" % entry["method"])
    elif payload_hash != hashlib.sha256(body).hexdigest():
        problems.append("x-amz-content-sha256 is not the body's SHA-256")
    if entry["method"] == "PUT":
        expected = base64.b64encode(hashlib.md5(body).digest()).decode("ascii")
        if headers.get("content-md5") != expected:
            problems.append("Content-MD5 %r, the body's is %r" % (headers.get("content-md5"), expected))
    return problems


def token_problems(headers, settings):
    sent = headers.get("x-amz-security-token")
    if settings["token"] and sent != settings["token"]:
        return ["security token missing or wrong"]
    if not settings["token"] and sent is not None:
        return ["a security token without one configured"]
    return []


def annotate(entry):
    settings = config()
    if not settings:
        entry["s3_problems"] = ["the proxy is not configured"]
        return
    headers = header_map(entry)
    entry["s3_problems"] = (signature_problems(entry, headers, settings) + token_problems(headers, settings)
                            + content_problems(entry, headers))


def error_reply(status, code, message):
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>%s</Code><Message>%s</Message></Error>'
            % (code, message)).encode()
    return status, [["Content-Type", "application/xml"]], body


def reply(entry):
    problems = entry.get("s3_problems", [])
    if any("Content-MD5" in problem for problem in problems):
        return error_reply(400, "BadDigest", "The Content-MD5 you specified did not match what we received.")
    if problems:
        return error_reply(403, "SignatureDoesNotMatch", "; ".join(problems))
    upstream = urllib.parse.urlsplit(config()["upstream"])
    headers = {name: value for name, value in entry["headers"] if name.lower() not in NOT_FORWARDED}
    connection = http.client.HTTPConnection(upstream.hostname, upstream.port, timeout=60)
    try:
        connection.request(entry["method"], entry["target"], body=body_of(entry) or None, headers=headers)
        response = connection.getresponse()
        body = response.read()
        returned = [[name, value] for name, value in response.getheaders() if name.lower() not in NOT_RETURNED]
        if entry["method"] == "HEAD":
            returned.append(["Content-Length", response.getheader("Content-Length", "0")])
        return response.status, returned, body
    except OSError as error:
        return error_reply(502, "BadGateway", str(error))
    finally:
        connection.close()
