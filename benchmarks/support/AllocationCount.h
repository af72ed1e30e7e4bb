// Every allocation of the benchmark program counted: operator new and delete are replaced by
// malloc and free, and each operator new adds one to a process-wide count.
#ifndef CLIENT_BENCHMARKS_SUPPORT_ALLOCATIONCOUNT_H
#define CLIENT_BENCHMARKS_SUPPORT_ALLOCATIONCOUNT_H

namespace benchscene {

// The allocations made so far in the process.
long long Allocations();

}  // namespace benchscene

#endif
