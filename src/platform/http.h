#pragma once
// One synchronous HTTP request for a short text.
#include <cstddef>
#include <string>

namespace vesk {

// GETs the URL and waits for the reply with queued events running under a
// UserInputHold. Returns the reply's body whatever its status; the empty text
// when nothing comes back within the time-out or the connection fails. A body
// longer than maxBytes ends the request and comes back cut to maxBytes + 1
// bytes, so a flood is neither kept whole nor waited out.
std::string HttpGet(const std::string& url, int timeoutSeconds, std::size_t maxBytes);

}  // namespace vesk
