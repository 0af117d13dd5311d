#include "platform/https_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include <fmt/format.h>

namespace velmora {

namespace {

void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist** list) const { curl_slist_free_all(*list); }
};

// What the body callback keeps of one transfer.
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    std::size_t limit = 0;
    bool skip_success_body = false;
    bool over_limit = false;
    bool skipped = false;
};

long status_of(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

// Returning less than it was given stops the transfer, which then ends with a write error that
// the flags explain.
std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.skip_success_body && is_success(status_of(transfer.easy))) {
        transfer.skipped = true;
        return 0;
    }
    if (bytes > transfer.limit - transfer.body.size()) {
        transfer.over_limit = true;
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

std::string curl_error_text(CURLcode code, const char* detail) {
    const std::string_view general = curl_easy_strerror(code);
    if (detail == nullptr || *detail == '\0') return std::string(general);
    std::string_view specific(detail);
    while (!specific.empty() && (specific.back() == '\n' || specific.back() == ' ')) specific.remove_suffix(1);
    return fmt::format("{}: {}", general, specific);
}

void set_method(CURL* easy, const HttpsRequest& request) {
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

}  // namespace

std::expected<HttpsResponse, std::string> HttpsClient::send(const HttpsRequest& request) const {
    initialise_curl_once();
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return std::unexpected(std::string("the HTTP client cannot be created"));
    CURL* e = easy.get();

    curl_slist* list = nullptr;
    const std::unique_ptr<curl_slist*, HeaderListDeleter> free_list(&list);
    const auto add_header = [&](const std::string& line) {
        // On failure the list stays as it was.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    };
    for (const auto& header : request.headers) add_header(header.name + ": " + header.value);
    // Without this, curl announces larger bodies with "Expect: 100-continue" and waits for the
    // server's go-ahead before sending them.
    if (request.method == "POST") add_header("Expect:");

    char error[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.easy = e;
    transfer.limit = request.body_limit;
    transfer.skip_success_body = request.skip_success_body;

    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
    // Timeouts must not use signals: the process has many threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
    // Addresses may come from a downloaded document: nothing but https is ever spoken.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, options_.ca_file->c_str());
    if (!options_.user_agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, options_.user_agent.c_str());
    if (list != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, receive_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    set_method(e, request);

    const CURLcode code = curl_easy_perform(e);
    const bool stopped_on_purpose = code == CURLE_WRITE_ERROR && (transfer.skipped || transfer.over_limit);
    if (code != CURLE_OK && !stopped_on_purpose) return std::unexpected(curl_error_text(code, error));

    HttpsResponse response;
    response.status = status_of(e);
    if (options_.fail_on_error_status && !is_success(response.status)) {
        return std::unexpected(fmt::format("the server answered with the HTTP status {}", response.status));
    }
    if (transfer.over_limit) {
        if (options_.fail_on_error_status) {
            return std::unexpected(fmt::format("the reply is longer than {} bytes", request.body_limit));
        }
        response.body_over_limit = true;
        return response;
    }
    if (!transfer.skipped) response.body = std::move(transfer.body);
    return response;
}

}  // namespace velmora
