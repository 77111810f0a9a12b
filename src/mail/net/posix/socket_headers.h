#pragma once
// The BSD socket interface's declarations on POSIX.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
