#!/usr/bin/python3
"""A fake search engine for the tests: a small HTTP/1.1 server that the program
reaches through http_proxy, as a user's proxy would carry its requests.

    fake_engine.py --port-file FILE --log FILE [--config FILE.json] [--port N]

It listens on 127.0.0.1 (port 0: a free one), writes the port to --port-file
once it accepts connections, and writes every connection and request to --log
(see README.md for both formats). It ends on SIGTERM, or by itself when the
process that started it goes away.
"""

import argparse
import base64
import http
import http.server
import json
import os
import socket
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import result_pages  # noqa: E402

FIXTURE_DIR = os.path.join(HERE, "fixtures")


class Log:
    """Connections and requests, one block each, flushed before any answer."""

    def __init__(self, path):
        self._file = open(path, "w", encoding="latin-1", errors="replace", newline="\n")
        self._lock = threading.Lock()
        self._connections = 0

    def connection(self):
        with self._lock:
            self._connections += 1
            self._file.write(f"CONNECTION {self._connections}\n")
            self._file.flush()
            return self._connections

    def request(self, connection, request_line, headers, body=b""):
        lines = [f"REQUEST {connection} {request_line}\n"]
        lines += [f"HEADER {name}: {value}\n" for name, value in headers]
        if body:
            lines.append(f"BODY {body.hex()}\n")
        lines.append("END\n")
        with self._lock:
            self._file.write("".join(lines))
            self._file.flush()


class Config:
    def __init__(self, data):
        self.engines = {}
        for name, config in (data.get("engines") or {}).items():
            engine = config.get("engine", name)
            if engine not in result_pages.HOSTS:
                raise ValueError(f"unknown engine {engine!r}")
            host = config.get("host", result_pages.HOSTS[engine])
            self.engines[host.lower()] = dict(config, engine=engine)
        self.routes = list(data.get("routes") or [])
        self.apis = dict(data.get("apis") or {})
        self.dataforseo = data.get("dataforseo")
        self._used = [0] * len(self.routes)
        self._lock = threading.Lock()

    def route_for(self, host, path, params):
        with self._lock:
            for i, route in enumerate(self.routes):
                match = route.get("match") or {}
                if "host" in match and match["host"].lower() != host:
                    continue
                if "path" in match and match["path"] != path:
                    continue
                wanted = match.get("query") or {}
                if any(params.get(k) != str(v) for k, v in wanted.items()):
                    continue
                times = match.get("times")
                if times is not None and self._used[i] >= times:
                    continue
                self._used[i] += 1
                return route
        return None


_BODY_CACHE = {}


def body_bytes(body_config):
    """A body given as a string (UTF-8 text) or as a list of parts. A route's
    body is the same for every request, so it is built once: building a large
    page each time would add the engine's own time to every answer."""
    key = json.dumps(body_config, sort_keys=True)
    body = _BODY_CACHE.get(key)
    if body is None:
        body = _BODY_CACHE[key] = _build_body(body_config)
    return body


def _build_body(body_config):
    if body_config is None:
        return b""
    if isinstance(body_config, str):
        return body_config.encode("utf-8")
    out = bytearray()
    for part in body_config:
        if isinstance(part, str):
            out += part.encode("utf-8")
        elif "text" in part:
            out += part["text"].encode("utf-8")
        elif "hex" in part:
            out += bytes.fromhex(part["hex"])
        elif "file" in part:
            with open(os.path.join(FIXTURE_DIR, part["file"]), "rb") as f:
                out += f.read()
        elif "repeat" in part:
            unit = part["repeat"].encode("utf-8")
            size = int(part["size"])
            out += (unit * (size // len(unit) + 1))[:size]
        elif "page" in part:
            page = part["page"]
            out += result_pages.build_page(
                page.get("engine", "yahoo"), page.get("query", ""), page.get("total"), page.get("entries", []),
                page.get("offset", 0), page.get("perPage", 10), page.get("sentences", 2),
                page.get("padding", 2000)).encode("utf-8")
        else:
            raise ValueError(f"unknown body part {part!r}")
    return bytes(out)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakeEngine/1.0"

    def version_string(self):
        return self.server_version

    def setup(self):
        super().setup()
        # Answers go out as soon as they are written, as from a real server; with
        # Nagle's algorithm the tail of a page would wait for the client's
        # delayed acknowledgement (about 40 ms here).
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.connection_number = self.server.log.connection()

    def log_message(self, format, *args):  # the request log says it all
        pass

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_POST(self):
        self.answer(send_body=True)

    def do_CONNECT(self):
        self.server.log.request(self.connection_number, self.requestline, self.headers.items())
        self.plain(501, "tunnels are not offered\n")

    # --- answering -------------------------------------------------------

    def answer(self, send_body):
        self.arrived = time.monotonic()
        length = int(self.headers.get("Content-Length", "0") or 0)
        self.body = self.rfile.read(length) if length > 0 else b""
        self.server.log.request(self.connection_number, self.requestline, self.headers.items(), self.body)
        target = urllib.parse.urlsplit(self.path)
        host = (target.hostname or self.headers.get("Host", "").split(":")[0]).lower()
        path = target.path or "/"
        params = dict(urllib.parse.parse_qsl(target.query, keep_blank_values=True))
        route = self.server.config.route_for(host, path, params)
        if route is not None:
            self.respond(route, send_body)
            return
        dataforseo = self.server.config.dataforseo
        if dataforseo is not None and path.endswith("/serp/google/organic/live/advanced"):
            self.respond(self.dataforseo_route(dataforseo), send_body)
            return
        engine = self.server.config.engines.get(host)
        if engine is not None and path == "/search":
            self.respond(self.engine_route(engine, params), send_body)
            return
        api = self.server.config.apis.get(params.get("engine", ""))
        if api is not None and engine is None:
            self.respond(self.api_route(api, params), send_body)
            return
        self.plain(404, f"nothing here: {host}{path}\n")

    def engine_route(self, engine, params):
        kind = engine["engine"]
        offset, per_page = result_pages.paging_of(kind, params)
        query = result_pages.query_of(kind, params)
        page = result_pages.build_page(kind, query, engine.get("total"), engine.get("entries", []), offset,
                                       per_page, engine.get("sentences", 2), engine.get("padding", 2000))
        return {"status": engine.get("status", 200), "headers": engine.get("headers", {}), "body": page}

    def api_route(self, api, params):
        """A search API's answer: SerpApi's shape when the key comes as
        api_key (paging by start), SearchApi's when it comes as a bearer
        header (paging by page)."""
        serp = "api_key" in params
        if serp:
            key = params.get("api_key")
            offset = int(params.get("start", "0") or 0)
        else:
            auth = self.headers.get("Authorization", "")
            key = auth[len("Bearer "):] if auth.startswith("Bearer ") else None
            offset = (int(params.get("page", "1") or 1) - 1) * api.get("perPage", 10)
        wanted = api.get("key")
        route = {"delayMs": api.get("delayMs", 0), "headers": {"Content-Type": "application/json"}}
        if wanted is not None and key != wanted:
            return dict(route, status=401, body=json.dumps({"error": "Invalid API key."}))
        entries = api.get("entries", [])[offset:offset + api.get("perPage", 10)]
        results = []
        for i, entry in enumerate(entries):
            # An entry is its link, or an object whose fields replace the usual
            # ones ({"position": 7} to disagree, {"link": null} to have none).
            link = entry if isinstance(entry, str) else entry.get("link")
            result = {"position": offset + i + 1, "title": f"Result {offset + i + 1}", "link": link,
                      "displayed_link": link, "snippet": "x" * api.get("snippet", 100)}
            if isinstance(entry, dict):
                result.update(entry)
            results.append({k: v for k, v in result.items() if v is not None})
        answer = {"search_metadata": {"status": "Success"},
                  "search_parameters": {k: v for k, v in params.items() if k != "api_key"}}
        if api.get("total") is not None:
            answer["search_information"] = {"total_results": api["total"]}
        if results or not api.get("omitEmptyList", False):
            answer["organic_results"] = results
        return dict(route, status=200, body=json.dumps(answer, ensure_ascii=False))

    def dataforseo_route(self, api):
        """DataForSEO's live Google organic answer to a POST of one task: Basic
        authentication, the status codes at both levels, `items` of several
        types with `rank_group` counted per type, cut at the task's depth."""
        route = {"delayMs": api.get("delayMs", 0), "headers": {"Content-Type": "application/json"}}
        auth = self.headers.get("Authorization", "")
        wanted = base64.b64encode(f"{api.get('login', '')}:{api.get('password', '')}".encode()).decode()
        if auth != "Basic " + wanted:
            return dict(route, status=401, body=json.dumps({"status_code": 40100, "status_message":
                                                            "You are not authorized to access this resource."}))
        try:
            tasks = json.loads(self.body.decode("utf-8"))
            task = tasks[0]
        except (ValueError, IndexError, KeyError, TypeError):
            return dict(route, status=200, body=json.dumps({"status_code": 40501, "status_message": "Invalid Field"}))
        depth = int(task.get("depth", 100))
        items, groups = [], {}
        for i, entry in enumerate(api.get("entries", [])):
            item = {"type": "organic", "url": entry} if isinstance(entry, str) else dict(entry)
            kind = item.setdefault("type", "organic")
            groups[kind] = groups.get(kind, 0) + 1
            item.setdefault("rank_group", groups[kind])
            item.setdefault("rank_absolute", i + 1)
            item.setdefault("title", f"Result {i + 1}")
            items.append({k: v for k, v in item.items() if v is not None})
        items = [it for it in items if it.get("rank_absolute", 0) <= depth] if api.get("cut", True) else items
        # stop_crawl_on_match: the crawl ends with the page of ten that holds
        # the first organic result on a target host (or a subdomain of it).
        targets = task.get("stop_crawl_on_match") if isinstance(task, dict) else None
        hosts = [t.get("match_value", "").lower() for t in targets or []
                 if t.get("match_type") == "with_subdomains"]
        for it in items:
            host = (urllib.parse.urlsplit(it.get("url") or "").hostname or "").lower()
            if it.get("type") == "organic" and any(host == h or host.endswith("." + h) for h in hosts):
                last = (it["rank_absolute"] + 9) // 10 * 10
                items = [x for x in items if x.get("rank_absolute", 0) <= last]
                break
        task_status = api.get("taskStatus", 20000)
        result = None
        if task_status == 20000:
            result = [{"keyword": task.get("keyword"), "type": "organic", "se_domain": "google.co.jp",
                       "location_code": task.get("location_code"), "language_code": task.get("language_code"),
                       "items_count": len(items), "items": items}]
            if api.get("total") is not None:
                result[0]["se_results_count"] = api["total"]
        answer = {"version": "0.1.20261201", "status_code": api.get("statusCode", 20000),
                  "status_message": "Ok.", "time": "1.0 sec.", "cost": 0.002 * ((depth + 9) // 10),
                  "tasks_count": 1, "tasks_error": 0 if task_status == 20000 else 1,
                  "tasks": [{"id": "12181234-0000-0000-0000-000000000000", "status_code": task_status,
                             "status_message": api.get("taskMessage", "Ok."), "cost": 0.002, "result_count": 1,
                             "path": ["v3", "serp", "google", "organic", "live", "advanced"],
                             "data": dict(task, api="serp", function="live", se="google", se_type="organic"),
                             "result": result}]}
        return dict(route, status=api.get("status", 200), body=json.dumps(answer, ensure_ascii=False))

    def plain(self, status, text):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=UTF-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def respond(self, route, send_body):
        try:
            self._respond(route, send_body)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def _respond(self, route, send_body):
        # The delay runs from the request's arrival: the engine's own work falls
        # inside it, as a real server's would.
        arrived = getattr(self, "arrived", time.monotonic())
        delay = route.get("delayMs", 0) / 1000.0
        headers = dict(route.get("headers") or {})
        status = route.get("status")
        if "redirect" in route:
            status = status or 302
            headers.setdefault("Location", route["redirect"])
            body = body_bytes(route.get("body", "<html><body>moved</body></html>"))
        else:
            status = status or 200
            body = body_bytes(route.get("body"))
        transfer = route.get("transfer", "length")
        if not any(k.lower() == "content-type" for k in headers):
            headers["Content-Type"] = "text/html; charset=UTF-8"

        time.sleep(max(0.0, arrived + delay - time.monotonic()))
        self.send_response(status)
        for name, value in headers.items():
            for v in value if isinstance(value, list) else [value]:
                self.send_header(name, str(v))
        if transfer == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        elif transfer == "close":
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(route.get("declaredLength", len(body))))
        self.end_headers()
        if not send_body:
            return

        close_after = route.get("closeAfterBytes")
        stall_after = route.get("stallAfterBytes")
        limit = len(body)
        if close_after is not None:
            limit = min(limit, close_after)
        if stall_after is not None:
            limit = min(limit, stall_after)
        if transfer == "length":
            limit = min(limit, int(route.get("declaredLength", len(body))))
        throttle = route.get("throttle") or {}
        step = int(throttle.get("bytes", route.get("chunkSize", 65536)))
        pause = throttle.get("intervalMs", 0) / 1000.0

        def send(piece):
            if transfer == "chunked":
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            else:
                self.wfile.write(piece)
            self.wfile.flush()

        # A throttle may let a first part go at once.
        sent = min(limit, int(throttle.get("afterBytes", 0)))
        if sent:
            send(body[:sent])
        while sent < limit:
            piece = body[sent:min(limit, sent + step)]
            send(piece)
            sent += len(piece)
            if pause:
                time.sleep(pause)

        if stall_after is not None:
            time.sleep(route.get("stallMs", 60000) / 1000.0)
            self.abort()
        elif close_after is not None and close_after < len(body):
            self.abort()
        elif transfer == "chunked":
            self.wfile.write(b"0\r\n\r\n")
        elif transfer == "close":
            self.close_connection = True
        if route.get("declaredLength", len(body)) != len(body) and transfer == "length":
            self.abort()  # the length promised more than was sent: the client must see the close

    def abort(self):
        self.wfile.flush()
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def watch_parent(parent):
    while True:
        if os.getppid() != parent:
            os._exit(0)
        time.sleep(0.5)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--config")
    args = ap.parse_args()

    data = {}
    if args.config:
        with open(args.config, encoding="utf-8") as f:
            data = json.load(f)
    server = Server(("127.0.0.1", args.port), Handler)
    server.config = Config(data)
    server.log = Log(args.log)

    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    port = server.server_address[1]
    temp = args.port_file + ".tmp"
    with open(temp, "w") as f:
        f.write(f"{port}\n")
    os.replace(temp, args.port_file)
    print(f"PORT {port}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
