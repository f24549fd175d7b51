"""The notice-service mode of fake_service.py.

Adds "registration" to every record of a POST to ".../v2/users": the
problems found in its body, read with Python's json module (empty when the
body is the device registration record the service expects: one "user"
object of exactly seven fields, typed as the service reads them).
"""

import base64
import json

FIELDS = {
    "id": str,
    "app_id": str,
    "platform": str,
    "device_lang": str,
    "timezone_offset": int,
    "is_pushable": bool,
    "access_token": str,
}


def registration_problems(body):
    try:
        document = json.loads(body)
    except ValueError as error:
        return ["not JSON: %s" % error]
    if not isinstance(document, dict) or list(document) != ["user"]:
        return ["the body is not {\"user\": {...}}"]
    user = document["user"]
    if not isinstance(user, dict):
        return ["\"user\" is not an object"]
    problems = []
    if set(user) != set(FIELDS):
        problems.append("fields %s" % sorted(user))
    for name, kind in FIELDS.items():
        value = user.get(name)
        # bool is an int in Python: an offset must not be a boolean.
        if not isinstance(value, kind) or (kind is int and isinstance(value, bool)):
            problems.append("%s is %r" % (name, value))
    return problems


def annotate(entry):
    if entry["method"] == "POST" and entry["path"].endswith("/v2/users"):
        entry["registration"] = registration_problems(base64.b64decode(entry["body_b64"]).decode("utf-8", "replace"))
