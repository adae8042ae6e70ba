// Allocation faults on request, for the tests of what a failed allocation
// leaves behind: the test program replaces the global operator new, and
// one chosen allocation throws std::bad_alloc as if memory had run out.
#pragma once

namespace KelvoxTest {

// The nth allocation from now on (1: the next one) throws; the ones before
// and after it are served.
void FailAllocation(long n);
// Stops a fault that has not come yet; true when it came.
bool StopAllocationFaults();

}  // namespace KelvoxTest
