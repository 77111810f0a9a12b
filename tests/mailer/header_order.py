#!/usr/bin/python3
"""Prints the names of a message's header fields in their order, one a line,
as Python's email package reads them (policy default)."""
import email
import sys
from email import policy

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=policy.default)
sys.stdout.write("\n".join(msg.keys()) + "\n")
