#pragma once
// The BSD socket interface's declarations on Windows (Windows Sockets 2).
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
