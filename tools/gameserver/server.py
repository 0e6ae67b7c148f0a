"""The listening side: 127.0.0.1 on an ephemeral port, the info file, a bounded number of
connections, each played by a Session, and a bounded run time; a watched process that ends
ends the server too."""

import asyncio
import logging
import os
import signal
import tempfile

from session import Session

HOST = "127.0.0.1"
# how often a watched process is looked for
WATCH_SECONDS = 0.5

log = logging.getLogger("gameserver")


def write_info(path, port, key, extra=None):
    """host, port, pid, the public key and the extra fields, one "name value" a line; written
    whole or not at all, so that a reader polling for the file never sees half of it."""
    n, e = key.public()
    fields = {"host": HOST, "port": port, "pid": os.getpid(), "rsa_n": n, "rsa_e": e, **(extra or {})}
    text = "".join(f"{name} {value}\n" for name, value in fields.items())
    directory = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=directory, prefix=".gameserver-info-")
    try:
        with os.fdopen(fd, "w", encoding="ascii") as file:
            file.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


class GameServer:
    def __init__(self, config, key, items, info=None, watch_pid=None):
        self._config = config
        self._info = info
        self._watch_pid = watch_pid
        self._key = key
        self._items = items
        self._accepted = 0
        self._results = []
        self._sessions = set()
        self._done = asyncio.Event()

    async def _accept(self, reader, writer):
        if self._accepted >= self._config.limits.connections:
            log.error("connection refused: %d connections were served already", self._accepted)
            writer.close()
            return
        self._accepted += 1
        number = self._accepted
        task = asyncio.current_task()
        self._sessions.add(task)
        try:
            session = Session(reader, writer, self._config, self._key, self._items, number)
            self._results.append(await session.run())
        except asyncio.CancelledError:
            # the server's end: this task is the connection's own, nobody awaits its cancel
            log.info("session %d: ended with the server", number)
        finally:
            self._sessions.discard(task)
            if self._accepted >= self._config.limits.connections and not self._sessions:
                self._done.set()

    async def _watch(self):
        for _ in range(int(self._config.limits.run_seconds / WATCH_SECONDS) + 1):
            try:
                os.kill(self._watch_pid, 0)
            except ProcessLookupError:
                log.info("process %d has ended, so does the server", self._watch_pid)
                self._done.set()
                return
            except PermissionError:
                pass
            await asyncio.sleep(WATCH_SECONDS)

    async def run(self, info_path):
        """Serves until every allowed connection has ended, the run time is over, a signal
        came or the watched process ended; returns the exit status (0 when every session
        played through)."""
        loop = asyncio.get_running_loop()
        for number in (signal.SIGTERM, signal.SIGINT):
            loop.add_signal_handler(number, self._done.set)
        server = await asyncio.start_server(self._accept, HOST, 0)
        port = server.sockets[0].getsockname()[1]
        write_info(info_path, port, self._key, self._info)
        watch = asyncio.create_task(self._watch()) if self._watch_pid else None
        log.info("listening on %s:%d (profile %d)", HOST, port, self._config.profile.version)
        try:
            await asyncio.wait_for(self._done.wait(), self._config.limits.run_seconds)
        except asyncio.TimeoutError:
            log.info("run time of %.1f s is over", self._config.limits.run_seconds)
        if watch:
            watch.cancel()
        server.close()
        for task in list(self._sessions):
            task.cancel()
        await asyncio.gather(*self._sessions, return_exceptions=True)
        await server.wait_closed()
        ok = bool(self._results) and all(self._results)
        log.info("served %d connections, %s", self._accepted, "all played through" if ok else "not all played through")
        return 0 if ok else 1
