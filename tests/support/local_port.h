// Loopback ports for tests that stand up a server or need a port no server
// listens on.
#pragma once

#include <sys/socket.h>

// A loopback port of this socket type (SOCK_STREAM or SOCK_DGRAM) that was
// free a moment ago: the kernel's choice for a socket bound to port 0,
// closed again.
int free_local_port(int type = SOCK_STREAM);
