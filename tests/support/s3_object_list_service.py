"""The object-list mode of fake_service.py: the data center's object list
of a cloud item ("GET <anything>/app_files/object_list"), answered from the
bucket of an S3-compatible storage (s3rver) the way the data center pages
it: the keys under "<user folder>/<project_id>/" in pages of a set size,
each page's "next_token_value" the storage's continuation token (empty on
the last page). The storage is asked with ListObjectsV2, so the keys are
whatever really is stored.

A reply: {"status": 200, "data": {"list": [key, ...], "next_token_value":
token}}; a request whose "bucket_name" is not the configured one gets
{"status": 404}, a storage that cannot be listed {"status": 502}.

Command: {"cmd": "s3objectlist", "upstream": "http://127.0.0.1:<port>",
"bucket" (the storage's), "bucket_name" (what the member asks for),
"user_folder", "page_size"} answers {"ok": true}; until then the
mode answers nothing (the service's usual replies apply). Rules with a
"status" or a body still answer before the mode.
"""

import http.client
import json
import threading
import urllib.parse
import xml.etree.ElementTree as ET

OBJECT_LIST_PATH = "/app_files/object_list"

CONFIG = {}
CONFIG_LOCK = threading.Lock()


def command(message):
    if message.get("cmd") != "s3objectlist":
        return None
    with CONFIG_LOCK:
        CONFIG.clear()
        CONFIG.update({key: message.get(key, "") for key in ("upstream", "bucket", "bucket_name", "user_folder")})
        CONFIG["page_size"] = int(message.get("page_size", 1000))
    return {"ok": True}


def config():
    with CONFIG_LOCK:
        return dict(CONFIG)


def first(params, name):
    values = params.get(name) or [""]
    return values[0]


# Elements by local name, whatever namespace the storage writes.
def find_text(element, name):
    found = element.find("{*}" + name)
    return found.text if found is not None and found.text else ""


def find_all(element, name):
    return element.findall("{*}" + name)


def list_page(settings, prefix, token):
    """(keys, next token) of one ListObjectsV2 page, or None."""
    query = {"list-type": "2", "prefix": prefix, "max-keys": str(settings["page_size"])}
    if token:
        query["continuation-token"] = token
    upstream = urllib.parse.urlsplit(settings["upstream"])
    connection = http.client.HTTPConnection(upstream.hostname, upstream.port, timeout=60)
    try:
        connection.request("GET", "/%s?%s" % (urllib.parse.quote(settings["bucket"]), urllib.parse.urlencode(query)))
        response = connection.getresponse()
        body = response.read()
        if response.status != 200:
            return None
    except OSError:
        return None
    finally:
        connection.close()
    root = ET.fromstring(body)
    keys = [find_text(item, "Key") for item in find_all(root, "Contents")]
    truncated = find_text(root, "IsTruncated") == "true"
    return keys, (find_text(root, "NextContinuationToken") if truncated else "")


def json_reply(body):
    return 200, [["Content-Type", "application/json"]], json.dumps(body).encode()


def reply(entry):
    settings = config()
    if not settings or entry["method"] != "GET" or not entry["path"].endswith(OBJECT_LIST_PATH):
        return None
    params = entry["query_params"]
    if first(params, "bucket_name") != settings["bucket_name"]:
        return json_reply({"status": 404, "message": "no such bucket"})
    prefix = "%s/%s/" % (settings["user_folder"], first(params, "project_id"))
    page = list_page(settings, prefix, first(params, "next_token_value"))
    if page is None:
        return json_reply({"status": 502, "message": "the storage cannot be listed"})
    keys, token = page
    return json_reply({"status": 200, "data": {"list": keys, "next_token_value": token}})
