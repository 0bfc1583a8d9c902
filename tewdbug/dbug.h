/* TEWDbug, the tracing library: entry, exit and labelled-print traces written while its own
 * switch is on. The switch and the destination come from the environment variable TEWDBUG,
 * read once when the library is loaded:
 *   unset, empty or "0"   tracing off
 *   "1" or "stderr"       tracing on, to standard error
 *   anything else         tracing on, appended to the file of that path (opened once, without
 *                         waiting on it); it must be a regular file (made when missing) or a
 *                         terminal: when it cannot be opened or is anything else (a pipe, a
 *                         folder, another device) tracing stays off and one line on standard
 *                         error says why
 * Every output line starts with the trace key and shows the nesting level of the calling thread as
 * indentation ("| " per level):
 *   Discuss >CTEWPlugin::OnDataCome (plugin/TEWPlugin.cpp:120)
 *   Discuss | DISCUSS GUID: GUID: {...}
 *   Discuss <CTEWPlugin::OnDataCome (141)
 * Callers normally go through the C++ wrappers in tewdbug/Trace.h, which test the switch inline.
 */
#ifndef TEWDBUG_DBUG_H
#define TEWDBUG_DBUG_H

#define TEWDBUG_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero while tracing is on. Read by every call site before it calls into the library. */
TEWDBUG_API extern int _db_on_;

/* One traced call, owned by the caller for the duration of the call. _db_enter_ fills it. */
typedef struct _db_frame_ {
  const char* func;
  const char* file;
  int level;                /* the thread's nesting level at entry */
  const char* key;          /* the key given at entry, also used by prints inside the call */
  struct _db_frame_* outer; /* the thread's enclosing traced call, or null */
} _db_frame_;

/* Starts a traced call: writes "KEY >func (file:line)" and opens one nesting level. */
TEWDBUG_API void _db_enter_(const char* key, const char* func, const char* file, int line,
                            _db_frame_* frame);
/* Ends the traced call of frame: writes "KEY <func (line)" and closes its nesting level. */
TEWDBUG_API void _db_return_(int line, _db_frame_* frame);
/* Starts a labelled print; the next _db_doprnt_ of the thread writes "KEY keyword: text". */
TEWDBUG_API void _db_pargs_(int line, const char* keyword);
/* The text of the labelled print, formatted as by printf. A text longer than a few KB is cut
 * (marked "..."); line breaks and other control characters are written as escapes. */
TEWDBUG_API void _db_doprnt_(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif /* TEWDBUG_DBUG_H */
