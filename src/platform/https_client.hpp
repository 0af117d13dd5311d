#pragma once

// One HTTPS request at a time over libcurl, made safe for addresses that come from outside:
// https only (for redirects too, which are never followed anyway), certificates always
// verified, timeouts per request, and the reply body held to a limit while it arrives.

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct HttpsClientOptions {
    std::chrono::milliseconds connect_timeout{10'000};
    // Connecting, sending, waiting and reading together.
    std::chrono::milliseconds total_timeout{20'000};
    std::string user_agent;              // none sent when empty
    std::optional<std::string> ca_file;  // the system's certificate store when absent
    // A status outside 200-299 fails the request instead of being answered.
    bool fail_on_error_status = false;
};

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpsRequest {
    std::string method = "GET";  // GET, HEAD or POST
    std::string url;
    std::vector<HttpHeader> headers;  // in the order sent
    std::string body;                 // POST only
    std::size_t body_limit = 10u * 1024u * 1024u;
    // A success's body is of no interest: the transfer stops once the status is known.
    bool skip_success_body = false;
};

struct HttpsResponse {
    long status = 0;
    std::string body;
    // The body was longer than the limit (only with fail_on_error_status off, since the
    // request fails otherwise); `body` is then empty.
    bool body_over_limit = false;
};

class HttpsClient {
public:
    explicit HttpsClient(HttpsClientOptions options) : options_(std::move(options)) {}

    // The reply, or the client's error text (connection, TLS, timeout, a body over the limit,
    // and with fail_on_error_status a status outside 200-299, named in the text).
    std::expected<HttpsResponse, std::string> send(const HttpsRequest& request) const;

    const HttpsClientOptions& options() const { return options_; }

private:
    HttpsClientOptions options_;
};

}  // namespace velmora
