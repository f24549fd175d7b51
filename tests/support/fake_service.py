#!/usr/bin/env python3
"""A scripted HTTP(S) service for the network tests.

One process serves one base URL on 127.0.0.1 at a port the system picks.
It prints {"port": N} as its first line on stdout, then reads one JSON
command per line on stdin and answers each with one JSON line on stdout.
It ends when stdin closes. The client under test never talks to it other
than over HTTP, so what the service reports is what really arrived.

Commands:
  {"cmd": "respond", ...rule}   add a reply rule (see below); answers {"ok": true}
  {"cmd": "requests"}           answers {"requests": [record, ...]} in arrival order
  {"cmd": "clear"}              forgets rules and records; answers {"ok": true}
  {"cmd": "concurrency"}        answers {"peak": N}: the most requests in hand
                                at once (arrived, reply not yet ready) since
                                the start or the last clear
  {"cmd": "mode", "path": FILE} loads one more service mode (see below) into
                                the running service; answers {"ok": true}

A rule: optional "method" and "path" to match (exact), optional "times" (how
many requests it answers; unlimited when absent), then what to do: "status"
(200), "headers" ([[name, value], ...]), "body" (text, UTF-8) or "body_b64",
"delay" (seconds before answering), "drop" (true: close the connection
without any reply), "hold_after" and "hold" (send the headers and that many
bytes of the body, then nothing for "hold" seconds before the rest). Rules are tried in the order they were added; without a
match the reply is 200 with the text body "OK".

A record: "arrived" (seconds on a monotonic clock when the request was
read), "method", "target" (the request line's target as sent), "path",
"query" (raw text after "?"), "query_params"
(urllib.parse.parse_qs, blank values kept), "headers" ([[name, value], ...]
as received), "body_b64", and when the body is a url-encoded form "form"
(parse_qs), when it parses as JSON "json", when it is multipart/form-data
"parts" ([{"name", "filename", "content_type", "data_b64"}], read with the
email package).

Options: --tls-cert FILE --tls-key FILE serve HTTPS with that certificate.

Service modes: QUIBLET_FAKE_SERVICE_HANDLERS names Python files (separated
by ":"), loaded at the start, and the "mode" command loads one later; each
defines any of:
  annotate(entry)  every record passes through it before it is kept, so a
                   mode adds its own checks of what arrived (for example
                   fake_notice_service.py);
  reply(entry)     answers a request no rule replies to ("status", "body" or
                   "body_b64"): (status, [[name, value], ...], body bytes),
                   or None for the usual reply (s3_proxy_service.py forwards);
  command(command) answers commands the service does not know itself, or
                   None.
"""

import argparse
import base64
import importlib.util
import itertools
import os
import email.parser
import email.policy
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.rules = []
        self.records = []
        self.in_hand = 0
        self.peak = 0

    def add_rule(self, rule):
        with self.lock:
            self.rules.append(dict(rule))

    def take_rule(self, method, path):
        with self.lock:
            for rule in self.rules:
                if rule.get("method") not in (None, method) or rule.get("path") not in (None, path):
                    continue
                if "times" in rule:
                    if rule["times"] <= 0:
                        continue
                    rule["times"] -= 1
                return dict(rule)
        return {}

    def record(self, entry):
        with self.lock:
            self.records.append(entry)

    def begin(self):
        with self.lock:
            self.in_hand += 1
            self.peak = max(self.peak, self.in_hand)

    def end(self):
        with self.lock:
            self.in_hand -= 1

    def snapshot(self):
        with self.lock:
            return list(self.records)

    def clear(self):
        with self.lock:
            self.rules.clear()
            self.records.clear()
            self.peak = self.in_hand


ANNOTATORS = []
REPLIERS = []
COMMANDS = []
MODE_NUMBERS = itertools.count()


def load_mode(path):
    found = importlib.util.spec_from_file_location("service_mode_%d" % next(MODE_NUMBERS), path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    for name, hooks in (("annotate", ANNOTATORS), ("reply", REPLIERS), ("command", COMMANDS)):
        if hasattr(module, name):
            hooks.append(getattr(module, name))


for mode_path in filter(None, os.environ.get("QUIBLET_FAKE_SERVICE_HANDLERS", "").split(":")):
    load_mode(mode_path)


def b64(data):
    return base64.b64encode(data).decode("ascii")


def multipart_parts(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    parts = []
    for part in message.iter_parts():
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "content_type": part.get_content_type(),
            "data_b64": b64(part.get_payload(decode=True) or b""),
        })
    return parts


def describe(method, target, headers, body):
    path, _, query = target.partition("?")
    entry = {
        "arrived": time.monotonic(),
        "method": method,
        "target": target,
        "path": path,
        "query": query,
        "query_params": urllib.parse.parse_qs(query, keep_blank_values=True),
        "headers": [[name, value] for name, value in headers.items()],
        "body_b64": b64(body),
    }
    content_type = headers.get("Content-Type", "")
    if content_type.startswith("application/x-www-form-urlencoded"):
        entry["form"] = urllib.parse.parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True)
    if content_type.startswith("multipart/form-data"):
        entry["parts"] = multipart_parts(content_type, body)
    try:
        entry["json"] = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        pass
    for annotate in ANNOTATORS:
        annotate(entry)
    return entry


def own_reply(rule, entry):
    """The status, headers and body a request gets."""
    if not any(key in rule for key in ("status", "body", "body_b64")):
        for reply in REPLIERS:
            answer = reply(entry)
            if answer is not None:
                return answer
    body = base64.b64decode(rule["body_b64"]) if "body_b64" in rule else rule.get("body", "OK").encode()
    return rule.get("status", 200), rule.get("headers", []), body


def make_handler(state):
    class Handler(http.server.BaseHTTPRequestHandler):
        # Any method name ("Delete", "PATCH", ...) reaches the one handler.
        def __getattr__(self, name):
            if name.startswith("do_"):
                return self.handle_any
            raise AttributeError(name)

        def log_message(self, *args):
            pass

        def handle_any(self):
            # A request is in hand from its arrival until its reply is ready,
            # so the next request of a client that got the reply never meets
            # it in the count.
            state.begin()
            try:
                rule, answer = self.prepare_reply()
            finally:
                state.end()
            if rule.get("drop"):
                self.close_connection = True
                return
            self.send_reply(rule, *answer)

        def prepare_reply(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            entry = describe(self.command, self.path, self.headers, body)
            state.record(entry)
            rule = state.take_rule(self.command, self.path.partition("?")[0])
            if rule.get("delay"):
                time.sleep(rule["delay"])
            return rule, (None if rule.get("drop") else own_reply(rule, entry))

        def send_reply(self, rule, status, headers, reply):
            try:
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                if not any(name.lower() == "content-length" for name, _ in headers):
                    self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                if self.command == "HEAD":
                    return
                if "hold_after" in rule:
                    self.wfile.write(reply[:rule["hold_after"]])
                    self.wfile.flush()
                    time.sleep(rule.get("hold", 0))
                    reply = reply[rule["hold_after"]:]
                self.wfile.write(reply)
            except OSError:
                pass  # the client gave up (time-out tests)

    return Handler


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    tls = None

    def get_request(self):
        connection, address = super().get_request()
        if self.tls:
            # The handshake happens on the handler's thread, at its first read.
            connection = self.tls.wrap_socket(connection, server_side=True, do_handshake_on_connect=False)
        return connection, address

    def handle_error(self, request, client_address):
        pass  # refused handshakes and vanished clients are part of the tests


def answer(state, command):
    name = command.get("cmd")
    if name == "respond":
        state.add_rule({key: value for key, value in command.items() if key != "cmd"})
        return {"ok": True}
    if name == "requests":
        return {"requests": state.snapshot()}
    if name == "clear":
        state.clear()
        return {"ok": True}
    if name == "concurrency":
        with state.lock:
            return {"peak": state.peak}
    if name == "mode":
        load_mode(command["path"])
        return {"ok": True}
    for mode_command in COMMANDS:
        reply = mode_command(command)
        if reply is not None:
            return reply
    return {"error": "unknown command %r" % name}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    options = parser.parse_args()

    state = State()
    server = Server(("127.0.0.1", 0), make_handler(state))
    if options.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls_cert, options.tls_key)
        server.tls = context
    threading.Thread(target=server.serve_forever, daemon=True).start()

    print(json.dumps({"port": server.server_address[1]}), flush=True)
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            reply = answer(state, json.loads(line))
        except ValueError as error:
            reply = {"error": str(error)}
        print(json.dumps(reply), flush=True)
    server.shutdown()


if __name__ == "__main__":
    main()
