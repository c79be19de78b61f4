#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "http/message/body.h"
#include "http/message/headers.h"
#include "http/message/method.h"
#include "http/message/uri.h"

namespace Http {

// One thread uses a request at a time.
class Request : Common::NonCopyable {
 public:
  virtual ~Request() = default;

  // The number by which the log knows the request.
  virtual std::uint64_t GetId() const = 0;
  virtual void SetId(std::uint64_t id) = 0;
  // The text and the flag are the service's own.
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::uint8_t GetFlag() const = 0;
  virtual void SetFlag(std::uint8_t flag) = 0;
  virtual Method GetMethod() const = 0;
  virtual void SetMethod(Method method) = 0;
  virtual const Uri& GetUri() const = 0;
  virtual const Headers& GetHeaders() const = 0;
  virtual Uri& GetUri() = 0;
  virtual Headers& GetHeaders() = 0;
  virtual Body& GetBody() const = 0;
  // Null stands for an empty body.
  virtual void SetBody(std::unique_ptr<Body> body) = 0;
};

class SimpleRequest : public Request {
 public:
  std::uint64_t GetId() const override { return id_; }
  void SetId(std::uint64_t id) override { id_ = id; }
  std::string GetText() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }
  std::uint8_t GetFlag() const override { return flag_; }
  void SetFlag(std::uint8_t flag) override { flag_ = flag; }
  Method GetMethod() const override { return method_; }
  void SetMethod(Method method) override { method_ = method; }
  const Uri& GetUri() const override { return uri_; }
  const Headers& GetHeaders() const override { return headers_; }
  Uri& GetUri() override { return uri_; }
  StdMapHeaders& GetHeaders() override { return headers_; }
  Body& GetBody() const override { return *body_; }
  void SetBody(std::unique_ptr<Body> body) override { body_ = BodyOrEmpty(std::move(body)); }

 private:
  std::uint64_t id_ = 0;
  std::string text_;
  std::uint8_t flag_ = 0;
  Method method_ = Method::Get;
  SimpleUri uri_;
  StdMapHeaders headers_;
  std::unique_ptr<Body> body_ = BodyOrEmpty(nullptr);
};

// "GET /api/zqm/account", with the URI as FormatUri writes it.
std::string BuildRequestUriText(Method method, const Uri& uri);

// A copy that serves the log once the request itself has been handed on. It lacks the text and the
// URI's fragment.
std::unique_ptr<SimpleRequest> CopyRequestForLog(const Request& request);

}  // namespace Http
