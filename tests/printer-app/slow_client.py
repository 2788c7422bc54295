#!/usr/bin/env python3
"""Sends a Print-Job request as a client that holds the application up.

    slow_client.py PORT PRINTER FORMAT FILE FAST INTERVAL

The request carries FILE as a document of FORMAT to ipp://127.0.0.1:PORT/ipp/print/PRINTER:
its first FAST bytes at once, then a byte every INTERVAL seconds until the file is sent or
the server closes the connection. Prints how many seconds passed before the server closed
it, or "sent" when the whole file went.
"""
import socket
import sys
import time

from upload import print_job_request


def main():
    port, printer, document_format, path, fast, interval = sys.argv[1:7]
    request = print_job_request(port, printer, document_format, "slow", "slow")
    with open(path, "rb") as file:
        document = file.read()
    head = (f"POST /ipp/print/{printer} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/ipp\r\nContent-Length: {len(request) + len(document)}"
            "\r\n\r\n")
    connection = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
    start = time.monotonic()
    try:
        connection.sendall(head.encode() + request + document[:int(fast)])
        for offset in range(int(fast), len(document)):
            time.sleep(float(interval))
            connection.sendall(document[offset:offset + 1])
    except OSError:
        print("%.0f" % (time.monotonic() - start))
        return
    print("sent")


main()
