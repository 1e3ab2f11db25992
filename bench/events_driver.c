/* The floor of the query server's cold start: a C program that starts the
 * kit through its C interface (libdwbkit.so) and asks for one request, as a
 * whole process.
 *
 *   dwb-events-driver DATA_DIR REQUEST
 *
 * Prints the status and the body's length; exits 0 on status 200. */
#include <stdio.h>

#include "dwbkit.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: dwb-events-driver DATA_DIR REQUEST\n");
    return 2;
  }
  dwb_init(argv[1], "us");
  dwb_response response = dwb_request(argv[2]);
  const int ok = response.status == 200;
  printf("%d %zu\n", (int)response.status, response.body_len);
  dwb_free_response(response);
  return ok ? 0 : 1;
}
