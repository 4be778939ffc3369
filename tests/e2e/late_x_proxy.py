"""An X display on which a program's second connection can be made to lag behind its first.

    late_x_proxy.py SERVER_DISPLAY

Listens on the loopback address for a free display number, printed as the first line of
standard output, and forwards each connection to the local X server's display
SERVER_DISPLAY. After SIGUSR1 (answered with a line "holding"), what the client sends on
any connection but its first is held back until the first connection has closed (at most
HOLD_LIMIT seconds), so that the server sees those requests only after everything the
first connection did, its windows' destruction included. The X protocol orders requests
only within one connection, so a client must cope with that order. Runs until killed;
forwards one program's connections.
"""

import queue
import signal
import socket
import sys
import threading
import time

FIRST_DISPLAY = 100
LAST_DISPLAY = 199
HOLD_LIMIT = 20.0

holding = threading.Event()
first_closed = threading.Event()


def listen():
    for display in range(FIRST_DISPLAY, LAST_DISPLAY + 1):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            listener.bind(("127.0.0.1", 6000 + display))
        except OSError:
            listener.close()
            continue
        listener.listen(8)
        return listener, display
    sys.exit("no free display number")


def send_chunks(chunks, destination, may_hold):
    while (chunk := chunks.get()) is not None:
        held, data = chunk
        if held and may_hold:
            first_closed.wait(HOLD_LIMIT)
        try:
            destination.sendall(data)
        except OSError:
            return
    try:
        destination.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def forward(source, destination, may_hold, on_end=None):
    """Copies until the source ends; a chunk read while holding waits when may_hold."""
    chunks = queue.Queue()
    sender = threading.Thread(target=send_chunks, args=(chunks, destination, may_hold), daemon=True)
    sender.start()
    while True:
        try:
            data = source.recv(65536)
        except OSError:
            data = b""
        if not data:
            break
        chunks.put((holding.is_set(), data))
    chunks.put(None)
    if on_end is not None:
        sender.join()
        on_end()


def hold_on_signal():
    signal.sigwait({signal.SIGUSR1})
    holding.set()
    print("holding", flush=True)


def main():
    server_display = int(sys.argv[1])
    # Only the waiting thread takes the signal: every thread started from here inherits
    # the blocked mask, so none is interrupted by it.
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    threading.Thread(target=hold_on_signal, daemon=True).start()
    listener, display = listen()
    print(display, flush=True)
    connections = 0
    while True:
        client, _ = listener.accept()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(f"/tmp/.X11-unix/X{server_display}")
        first = connections == 0
        on_end = first_closed.set if first else None
        threading.Thread(target=forward, args=(client, server, not first, on_end), daemon=True).start()
        threading.Thread(target=forward, args=(server, client, False), daemon=True).start()
        connections += 1


main()
