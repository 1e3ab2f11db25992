/*
 * dwbkit: the history kit's C-callable functions.
 *
 * Texts in are NUL-terminated UTF-8, borrowed for the call only; a null
 * pointer or bytes that are not UTF-8 read as the empty text. Texts out are
 * NUL-terminated UTF-8 (JSON) owned by the caller, who hands each back
 * exactly once to dwb_free_string; a dwb_response goes back whole, once, to
 * dwb_free_response.
 *
 * dwb_init must be the first call: a function that needs the kit before it
 * ends the process with "dwb_init must be called first" (the three dwb_core_
 * functions excepted: they never need it). Every function may be called from
 * any thread; database work is serialised inside the kit.
 */
#ifndef DWBKIT_H
#define DWBKIT_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reply of dwb_request. */
typedef struct dwb_response {
  int32_t status;     /* 200, 400, 404, 500 or 502 */
  char *content_type; /* "application/json" or "image/png"; never null */
  uint8_t *body;      /* body_len bytes; not to be read when body_len is 0 */
  size_t body_len;
} dwb_response;

/* Creates the data folder and, on the first call only, builds the kit for it
 * and the store country (empty: "us"). Later calls create their folder and
 * change nothing else. */
void dwb_init(const char *data_dir, const char *country);

/* Runs one collect tick; returns its report, e.g.
 * {"access":"ok","changed":true,"devices":2,"error":null,"ms":12,
 *  "stored":{"changes":100,"intervals":40}}. While another program holds the
 * history's write lock the tick stores nothing and its "error" is "store:
 * database is locked", after about a second. Reads are never held up by it. */
char *dwb_collect(void);

/* Answers one request ("/api/events?start=...&end=...&device=all"). Never
 * fails: a bad query, an unknown path or a missing database is a status with
 * the body {"error": message}. */
dwb_response dwb_request(const char *request);

/* Releases a response of dwb_request: its content type and its body. */
void dwb_free_response(dwb_response response);

/* Releases a text the kit returned; a null pointer does nothing. */
void dwb_free_string(char *text);

/* The next page of cloud records due for upload. Takes
 * {"mac_id":"<this Mac's cloud id>","limit":100,"force_self":false} (limit
 * 200 and force_self false when left out); returns
 * {"more":false,"records":[{"fields":{...},"hash":-12,"name":"day_M_2025-03-01",
 * "type":"Day"},...]}. Failures come as {"error":"...","more":false,
 * "records":[]}: a request that does not decode, "no store", or the
 * database's message. */
char *dwb_outbox_pending(const char *params);

/* Records what the cloud saved: [{"name":"...","hash":-12},...]. True when
 * every pair was stored (an empty list included); false when the text does not
 * decode, no history database is open or the database fails (another program
 * holding the history's write lock for longer than the kit waits included). */
bool dwb_outbox_sent(const char *sent);

/* Stores downloaded days the history lacks: {"now_ms":1.7e12,"days":[
 * {"device":"...","kind":"mac","day":"2025-03-01","blob":"<base64>"},...]}.
 * Bytes that are not UTF-8 read as U+FFFD. Returns
 * {"errors":[],"intervals":12,"later":3,"restored_days":2}, or
 * {"intervals":0,"restored_days":0,"waiting":"no Mac records yet"} before
 * this Mac has collected anything, or {"error":"..."} when the request does
 * not decode, no history database is open or another program holds the
 * history's write lock ("database is locked": nothing is stored, the same
 * request may be sent again later). */
char *dwb_restore_days(const char *request);

/* Makes every cloud record count as not yet uploaded. False when no history
 * database is open or the database fails. */
bool dwb_outbox_reset(void);

/* Lets the history database give spare memory back, unless another thread is
 * using it right now (then it returns at once). */
void dwb_trim(void);

/* The app core, one per process, created by the first call of the three
 * functions below. Each returns {"ok":<result JSON>} or {"err":"<message>"}
 * and works before dwb_init.
 *
 * Hands the core one event ("Refresh", {"SetMode":"week"}, {"Start":{...}});
 * the result is the array of effect requests [{"id":0,"effect":{...}},...]
 * the shell must carry out. Error: "could not deserialize event: ...". */
char *dwb_core_update(const char *event_json);

/* Answers effect request `id` with its output ({"now_ms":...,"result":{...}}
 * for a data request); the result is the array of further requests. Errors:
 * "could not process response: Request with id 5 not found." (not pending),
 * "could not deserialize provided effect output: ..." (the request is used
 * up all the same). */
char *dwb_core_resolve(uint32_t id, const char *output_json);

/* The current view model. */
char *dwb_core_view(void);

#ifdef __cplusplus
}
#endif

#endif /* DWBKIT_H */
