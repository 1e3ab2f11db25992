/*
 * A C program that knows the kit only through the installed dwbkit.h and
 * libdwbkit.so.
 *
 *   smoke demo DATA   after one collect tick of the demo home ($HOME), asks
 *                     for the whole history's uses of each device value and
 *                     checks that "all" is the iPhones' uses followed by the
 *                     Mac's
 *   smoke nodb DATA   DATA cannot hold a database: every read fails with a
 *                     text that names the folder and the reason
 *
 * Both modes also check the failure replies, and first drive the app core
 * through the dwb_core_ functions before dwb_init, as a fresh process. Every
 * text and response goes back through the release functions (the sanitizers
 * check for leaks).
 */
#include <dwbkit.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

/* The body as a NUL-terminated copy (the caller frees it). */
static char *body_text(const dwb_response *r) {
  char *text = malloc(r->body_len + 1);
  if (text == NULL) abort();
  if (r->body_len != 0) memcpy(text, r->body, r->body_len);
  text[r->body_len] = '\0';
  return text;
}

/* Sends `path`, checks the status and content type, returns the body. */
static char *ask(const char *path, int want_status) {
  dwb_response r = dwb_request(path);
  char *body = body_text(&r);
  if (r.status != want_status) fprintf(stderr, "%s: status %d, body %s\n", path, (int)r.status, body);
  CHECK(r.status == want_status);
  CHECK(r.content_type != NULL && strcmp(r.content_type, "application/json") == 0);
  dwb_free_response(r);
  return body;
}

static void expect_body(const char *path, int want_status, const char *want_body) {
  char *body = ask(path, want_status);
  if (strcmp(body, want_body) != 0) fprintf(stderr, "%s: got %s, want %s\n", path, body, want_body);
  CHECK(strcmp(body, want_body) == 0);
  free(body);
}

static size_t count(const char *text, const char *needle) {
  size_t n = 0;
  for (const char *p = strstr(text, needle); p != NULL; p = strstr(p + 1, needle)) ++n;
  return n;
}

static void failure_replies(void) {
  expect_body("/api/events", 400, "{\"error\":\"missing or bad start/end\"}");
  expect_body("/api/events?start=yesterday&end=2024-01-01T00:00:00Z", 400, "{\"error\":\"missing or bad start/end\"}");
  expect_body("/api/nothing", 404, "{\"error\":\"not found\"}");
  expect_body(NULL, 404, "{\"error\":\"not found\"}");
  expect_body("/api/overrides/save?map=null", 400, "{\"error\":\"bad map\"}");
  dwb_free_string(NULL);
}

static int demo(void) {
  char *report = dwb_collect();
  printf("collect: %s\n", report);
  CHECK(strstr(report, "\"access\":\"ok\"") != NULL);
  CHECK(strstr(report, "\"changed\":true") != NULL);
  CHECK(strstr(report, "\"error\":null") != NULL);
  dwb_free_string(report);

  /* The Mac's latest stored time names the last day to ask for. */
  char *status = ask("/api/status", 200);
  printf("status: %s\n", status);
  const char *mac = strstr(status, "\"latest_mac\":\"");
  CHECK(mac != NULL);
  CHECK(strstr(status, "\"latest_ios\":\"") != NULL);
  if (mac == NULL) {
    free(status);
    return 1;
  }
  char day[11];
  memcpy(day, mac + strlen("\"latest_mac\":\""), 10);
  day[10] = '\0';
  free(status);

  const char *devices[] = {"ios", "mac", "all"};
  char *bodies[3];
  for (int i = 0; i < 3; ++i) {
    char path[256];
    snprintf(path, sizeof path, "/api/events?start=2000-01-01T00%%3A00%%3A00Z&end=%sT23:59:59.999Z&device=%s", day,
             devices[i]);
    bodies[i] = ask(path, 200);
    printf("up to %s, %s: %zu uses\n", day, devices[i], count(bodies[i], "\"id\":"));
    CHECK(strncmp(bodies[i], "[{\"d\":", 6) == 0);
  }
  CHECK(count(bodies[0], "\"id\":\"mac:") == 0);
  CHECK(count(bodies[1], "\"id\":\"mac:") == count(bodies[1], "\"id\":"));
  /* "all": the iPhones' uses, then the Mac's, each exactly as asked alone. */
  size_t ios_len = strlen(bodies[0]);
  CHECK(strncmp(bodies[2], bodies[0], ios_len - 1) == 0);
  CHECK(bodies[2][ios_len - 1] == ',');
  CHECK(strcmp(bodies[2] + ios_len, bodies[1] + 1) == 0);
  for (int i = 0; i < 3; ++i) free(bodies[i]);

  char *overrides = ask("/api/overrides/save?map=%7B%22mac%3Acom.apple.Safari%22%3A%22social%22%7D", 200);
  CHECK(strcmp(overrides, "{\"editable\":true,\"groups\":{},\"overrides\":{\"mac:com.apple.Safari\":\"social\"}}") == 0);
  free(overrides);

  CHECK(dwb_outbox_reset());
  dwb_trim();
  failure_replies();
  return 0;
}

static int nodb(const char *data) {
  char *report = dwb_collect();
  printf("collect: %s\n", report);
  CHECK(strstr(report, "\"error\":\"store: could not open history.sqlite\"") != NULL);
  dwb_free_string(report);
  /* A history that cannot be opened is never read as one without use. */
  char failure[4096];
  snprintf(failure, sizeof failure, "{\"error\":\"store: cannot open the history in %s: unable to open database file\"}",
           data);
  expect_body("/api/events?start=2024-01-01T00:00:00Z&end=2024-01-02T00:00:00Z&device=all", 500, failure);
  expect_body("/api/raw?start=2024-01-01T00:00:00Z&end=2024-01-02T00:00:00Z", 500, failure);
  expect_body("/api/status", 500, failure);
  CHECK(!dwb_outbox_reset());
  dwb_trim();
  failure_replies();
  return 0;
}

static void expect_text(char *text, const char *want) {
  if (strcmp(text, want) != 0) fprintf(stderr, "got %s\nwant %s\n", text, want);
  CHECK(strcmp(text, want) == 0);
  dwb_free_string(text);
}

/* The app core needs no kit: the first calls of the process, before dwb_init. */
static void core_before_init(void) {
  char *view = dwb_core_view();
  CHECK(strncmp(view, "{\"ok\":{\"locale\":\"tr\",", 21) == 0);
  CHECK(view[strlen(view) - 1] == '}');
  dwb_free_string(view);
  expect_text(dwb_core_update("\"Refresh\""),
              "{\"ok\":[{\"id\":0,\"effect\":{\"Data\":{\"kind\":\"events\",\"device\":\"ios\","
              "\"start\":\"1969-12-21T00:00:00.000Z\",\"end\":\"1970-01-05T00:00:00.000Z\"}}},"
              "{\"id\":1,\"effect\":{\"Data\":{\"kind\":\"status\"}}},"
              "{\"id\":2,\"effect\":{\"Data\":{\"kind\":\"setup\"}}},"
              "{\"id\":3,\"effect\":{\"Timer\":{\"ms\":500.0}}}]}");
  expect_text(dwb_core_resolve(1, "{\"now_ms\":1,\"result\":{\"kind\":\"status\"}}"), "{\"ok\":[]}");
  expect_text(dwb_core_resolve(1, "{}"), "{\"err\":\"could not process response: Request with id 1 not found.\"}");
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: smoke demo|nodb DATA\n");
    return 2;
  }
  core_before_init();
  dwb_init(argv[2], "");
  int rc = strcmp(argv[1], "demo") == 0 ? demo() : nodb(argv[2]);
  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return rc != 0 || failures != 0 ? 1 : 0;
}
