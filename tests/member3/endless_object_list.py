"""A service mode for the object-list tests: every page of the object list
brings one key and a token never given before ("t1", "t2", ...), so a
listing can only end by its own page limit."""

import json


def reply(entry):
    if not entry["path"].endswith("/app_files/object_list"):
        return None
    previous = entry["query_params"].get("next_token_value", ["t0"])[0]
    page = int(previous[1:]) + 1
    body = {"status": 200, "data": {"list": ["k%d" % page], "next_token_value": "t%d" % page}}
    return 200, [["Content-Type", "application/json"]], json.dumps(body).encode()
