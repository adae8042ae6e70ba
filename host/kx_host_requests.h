// The five operations of the host table: every window request by code.
#pragma once

#include <cstdint>
#include <vector>

#include "host/kx_host_protocol.h"

namespace Kelvox {

intptr_t HostQuery(int code, THostRequest* request);
int HostCommand(int code, THostRequest* request);
long double HostQueryReal(int code, THostRequest* request);
const std::vector<TKxData*>* HostArrayElements(TKxVar* array, int selection);
const std::vector<int>* HostArrayIndexList(TKxVar* array, int key);

}  // namespace Kelvox
