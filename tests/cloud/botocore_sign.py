"""Signs storage requests with botocore, the reference the signer tests compare against.

Reads a JSON list of requests on stdin: {"method", "host", "path" (decoded key path),
"query" ([name, value] pairs, decoded), "headers" ({name: value}), "accessKey", "secretKey",
"token" (may be empty), "region", "time" ("YYYYmmddTHHMMSSZ"), "unsignedPayload" (bool),
"presignExpires" (0: sign with headers)}. Writes a JSON list: the headers botocore sends
({name: value}) or {"url": presigned URL}.
"""
import datetime
import json
import sys
import types
from urllib.parse import quote

import botocore.auth
from botocore.awsrequest import AWSRequest
from botocore.config import Config
from botocore.credentials import Credentials


class FrozenDatetime(datetime.datetime):
    frozen = None

    @classmethod
    def utcnow(cls):
        return cls.frozen


# botocore reads the signing time through its module's datetime name.
botocore.auth.datetime = types.SimpleNamespace(datetime=FrozenDatetime)


def sign(case):
    FrozenDatetime.frozen = datetime.datetime.strptime(case["time"], "%Y%m%dT%H%M%SZ")
    credentials = Credentials(case["accessKey"], case["secretKey"], case["token"] or None)
    # What botocore's own S3 serializer does with a key: quoted once, "/" and "~" kept.
    url = "https://" + case["host"] + quote(case["path"], safe="/~")
    request = AWSRequest(method=case["method"], url=url, headers=dict(case["headers"]),
                         params=[tuple(pair) for pair in case["query"]])
    if case["unsignedPayload"]:
        request.context["client_config"] = Config(s3={"payload_signing_enabled": False})
    if case["presignExpires"]:
        botocore.auth.S3SigV4QueryAuth(credentials, "s3", case["region"],
                                       expires=case["presignExpires"]).add_auth(request)
        return {"url": request.url}
    botocore.auth.S3SigV4Auth(credentials, "s3", case["region"]).add_auth(request)
    return dict(request.headers.items())


json.dump([sign(case) for case in json.load(sys.stdin)], sys.stdout)
