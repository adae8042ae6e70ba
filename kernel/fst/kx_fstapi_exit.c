/* The FST library's exit() (kx_fstapi_exit.h), part of the library so
   that it links wherever the library does. It runs in the decoding process;
   the writer of an export runs in the program, where a failed allocation
   of the library ends the program as the library meant it to, only
   without running the program's handlers on a state the library left half
   done. */
#include <unistd.h>

#include "kx_fstapi_exit.h"

void kelvox_fstapi_exit(int code) { _exit(code); }
