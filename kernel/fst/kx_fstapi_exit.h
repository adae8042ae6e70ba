/* Included ahead of the FST library's sources as they are compiled: its
   exit() on a damaged file (and on a failed allocation) becomes an _exit of
   the decoding process. exit() would run the handlers and destructors of
   the program the process was forked from (a window toolkit's, a test
   framework's), and flush the output that program had buffered a second
   time. C, as the library is. */
#ifndef KX_FSTAPI_EXIT_H
#define KX_FSTAPI_EXIT_H

#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif
__attribute__((noreturn)) void kelvox_fstapi_exit(int code);
#ifdef __cplusplus
}
#endif

#ifndef __cplusplus
#define exit(code) kelvox_fstapi_exit(code)
#endif

#endif
