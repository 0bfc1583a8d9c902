/* For tests only: re-reads TEWDBUG as the library does when it is loaded, so that one test
 * process can try several settings. A trace file opened earlier is closed first. Not to be called
 * while other threads trace.
 */
#ifndef TEWDBUG_DBUG_TESTING_H
#define TEWDBUG_DBUG_TESTING_H

#include "tewdbug/dbug.h"

#ifdef __cplusplus
extern "C" {
#endif

TEWDBUG_API void _db_init_from_env_(void);

#ifdef __cplusplus
}
#endif

#endif /* TEWDBUG_DBUG_TESTING_H */
