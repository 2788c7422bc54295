#!/usr/bin/env python3
"""Sends a Print-Job request that carries many made-up attributes.

    big_request.py PORT PRINTER COUNT FILE

The request carries COUNT job attributes of names no printer knows, and FILE as a
text/plain document. Prints the server's IPP status code as a hexadecimal number, or
"none" when there is no answer.
"""
import socket
import sys

from upload import answer_status, attribute, print_job_request


def main():
    port, printer, count, path = sys.argv[1:5]
    request = print_job_request(port, printer, "text/plain", "big", "big")[:-1] + b"\x02"
    request += b"".join(attribute(0x44, f"x-made-up-{n}", "value") for n in range(int(count)))
    with open(path, "rb") as file:
        body = request + b"\x03" + file.read()
    head = (f"POST /ipp/print/{printer} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/ipp\r\nContent-Length: {len(body)}\r\n\r\n")
    connection = socket.create_connection(("127.0.0.1", int(port)), timeout=60)
    try:
        connection.sendall(head.encode() + body)
    except OSError:
        pass
    print(answer_status(connection))


main()
