#include "Dwellbook/server/router.h"

#include <utility>

#include "Dwellbook/server/request_head.h"
#include "Dwellbook/server/save_request.h"
#include "Dwellbook/server/static_files.h"
#include "dwbkit/meta_requests.h"
#include "dwbkit/query_string.h"

namespace server {
namespace {

dwbkit::Reply text_reply(std::int32_t status, std::string_view body) {
  return {status, "text/plain", std::string(body)};
}

const dwbkit::Reply& forbidden() {
  static const dwbkit::Reply reply = text_reply(403, "forbidden");
  return reply;
}

}  // namespace

std::string_view reason_phrase(std::int32_t status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
  }
}

std::string reply_head(const dwbkit::Reply& reply) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
  head += reason_phrase(reply.status);
  head += "\r\nContent-Type: " + reply.content_type;
  head += "\r\nContent-Length: " + std::to_string(reply.body.size());
  head += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  return head;
}

Router::Router(std::filesystem::path root, std::uint16_t port, const Hooks& hooks)
    : root_(std::move(root)), hooks_(hooks) {
  const std::string p = std::to_string(port);
  hosts_[0] = "localhost:" + p;
  hosts_[1] = "127.0.0.1:" + p;
  origins_[0] = "http://localhost:" + p;
  origins_[1] = "http://127.0.0.1:" + p;
}

namespace {

// How many app keys a "/api/meta" target names, counted as the kit reads them.
std::size_t meta_ids_in(std::string_view target) {
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return 0;
  const dwbkit::Query query = dwbkit::parse_query(target.substr(mark + 1));
  return dwbkit::meta_ids(dwbkit::query_param(query, "ids").value_or("")).size();
}

}  // namespace

Routed Router::route(std::string_view head, std::string_view body) const {
  const std::optional<RequestLine> line = request_line(head);
  // A head that readers could take apart in different ways (two Hosts, a line
  // hidden behind a bare LF) is not guessed at.
  if (!line || !well_formed_head(head)) return text_reply(400, "bad request");
  const std::string_view method = line->method;
  const std::string_view target = line->target;
  const std::string_view path = target_path(target);
  const bool kit_path = path.starts_with("/api/") || path.starts_with("/icon/");

  // Only pages of this server may talk to it: another site (or a name that a
  // hostile site rebinds to 127.0.0.1) shows up in Origin or Host.
  const std::string_view host = header("host", head).value_or("");
  if (host != hosts_[0] && host != hosts_[1]) return forbidden();
  if (auto origin = header("origin", head); origin && *origin != origins_[0] && *origin != origins_[1]) {
    return forbidden();
  }
  // A browser names where a request comes from even when it sends no Origin
  // (a GET from an <img> or <script> of another site, which would reach the
  // kit blind and tell that site, by loading or failing, which apps have
  // icons). Such a request is refused; a link into the panel's pages
  // followed in a tab of its own still opens them, but never the kit's
  // paths, which another site could otherwise make this server work on.
  if (auto site = header("sec-fetch-site", head); site && *site != "same-origin" && *site != "none") {
    const bool opens_tab = header("sec-fetch-mode", head) == "navigate" && header("sec-fetch-dest", head) == "document";
    if (!opens_tab || kit_path) return forbidden();
  }
  // A custom header: a page of another origin cannot send it without a
  // preflight, which is refused here (405), so neither a form nor a script
  // from elsewhere can change anything.
  const bool may_change = header("x-dwb", head) == "1";

  if (path == "/api/overrides/save") {
    if (method == "POST" && may_change) {
      return KitCall{Lane::kKit, [this, body = std::string(body)] { return save_overrides(body); }};
    }
    return forbidden();
  }
  if (method == "POST" && may_change && path == "/api/system/restart-sync") {
    return KitCall{Lane::kKit, [this] {
                     if (hooks_.restart_sync) hooks_.restart_sync();
                     return dwbkit::Reply{200, "application/json", R"({"ok":true})"};
                   }};
  }
  if (method != "GET") return text_reply(405, "method not allowed");
  // The raw focus rows are for the kit's own tools, not for browsers.
  if (path == "/api/raw") return text_reply(404, "not found");
  if (kit_path) {
    if (path == "/api/meta" && meta_ids_in(target) > kMaxMetaIds) {
      return dwbkit::error_response(400, "too many ids");
    }
    return kit_request(target);
  }
  return static_file(root_, path);
}

KitCall Router::kit_request(std::string_view target) const {
  const std::string_view path = target_path(target);
  // The two requests that may look apps up on the network.
  const bool collect_first = path == "/api/status";
  const Lane lane = path == "/api/meta" || path == "/api/export-history" ? Lane::kLookups
                    : collect_first                                       ? Lane::kStatus
                                                                          : Lane::kKit;
  return KitCall{lane, [this, target = std::string(target), collect_first] {
                   if (collect_first && hooks_.collect_now) hooks_.collect_now();
                   return hooks_.request(target);
                 }};
}

dwbkit::Reply Router::save_overrides(const std::string& body) const {
  dwbkit::Reply reply = hooks_.request(overrides_save_request(body));
  if (reply.status == 200 && hooks_.overrides_saved) hooks_.overrides_saved();
  return reply;
}

}  // namespace server
