#!/usr/bin/env python3
"""Sends a Print-Job request as a client whose upload may break off.

    upload.py PORT PRINTER FORMAT FILE BYTES ENDING

The request carries the first BYTES bytes of FILE (all of it when BYTES is "all") as a
document of FORMAT, to ipp://127.0.0.1:PORT/ipp/print/PRINTER. ENDING says how the body ends:

    chunked     the whole chunked body, its last chunk included
    no-last     chunks, then the connection is closed for writing without the last chunk
    mid-chunk   a chunk that announces more bytes than come
    short       a Content-Length of the whole file, then fewer bytes

Prints the server's IPP status code as a hexadecimal number, or "none" when there is no
answer.
"""
import socket
import struct
import sys


def attribute(tag, name, value):
    name, value = name.encode(), value.encode()
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value


def print_job_request(port, printer, document_format, user, job_name):
    """The IPP Print-Job request, without its document."""
    uri = f"ipp://127.0.0.1:{port}/ipp/print/{printer}"
    return (struct.pack(">BBHI", 2, 0, 0x0002, 1) + b"\x01" +
            attribute(0x47, "attributes-charset", "utf-8") +
            attribute(0x48, "attributes-natural-language", "en") +
            attribute(0x45, "printer-uri", uri) +
            attribute(0x42, "requesting-user-name", user) +
            attribute(0x42, "job-name", job_name) +
            attribute(0x49, "document-format", document_format) + b"\x03")


def answer_status(connection):
    """The server's IPP status code on the connection, as a hexadecimal number, or "none"
    when there is no answer; closes the connection."""
    answer = b""
    try:
        while b"\r\n\r\n" not in answer or len(answer) < answer.index(b"\r\n\r\n") + 12:
            data = connection.recv(65536)
            if not data:
                break
            answer += data
    except OSError:
        pass
    connection.close()
    if b"\r\n\r\n" in answer:
        body = answer[answer.index(b"\r\n\r\n") + 4:]
        if len(body) >= 4:
            return "%04x" % struct.unpack(">H", body[2:4])[0]
    return "none"


def main():
    port, printer, document_format, path, count, ending = sys.argv[1:7]
    request = print_job_request(port, printer, document_format, "upload", ending)
    with open(path, "rb") as file:
        document = file.read()
    sent = request + (document if count == "all" else document[:int(count)])
    whole = request + document
    head = (f"POST /ipp/print/{printer} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            "Content-Type: application/ipp\r\n")
    connection = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
    if ending == "short":
        connection.sendall(f"{head}Content-Length: {len(whole)}\r\n\r\n".encode() + sent)
    else:
        connection.sendall(f"{head}Transfer-Encoding: chunked\r\n\r\n".encode())
        if ending == "mid-chunk":
            connection.sendall(b"%x\r\n" % len(whole) + sent)
        else:
            for start in range(0, len(sent), 4096):
                chunk = sent[start:start + 4096]
                connection.sendall(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
            if ending == "chunked":
                connection.sendall(b"0\r\n\r\n")
    connection.shutdown(socket.SHUT_WR)
    print(answer_status(connection))


if __name__ == "__main__":
    main()
