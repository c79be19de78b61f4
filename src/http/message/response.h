#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "http/message/body.h"
#include "http/message/headers.h"
#include "http/status.h"

namespace Http {

// One thread uses a response at a time.
class Response : Common::NonCopyable {
 public:
  virtual ~Response() = default;

  virtual std::uint16_t GetStatus() const = 0;
  virtual void SetStatus(std::uint16_t status) = 0;
  virtual const Headers& GetHeaders() const = 0;
  virtual Headers& GetHeaders() = 0;
  virtual Body& GetBody() const = 0;
  // Null stands for an empty body.
  virtual void SetBody(std::unique_ptr<Body> body) = 0;
};

class SimpleResponse final : public Response {
 public:
  explicit SimpleResponse(std::uint16_t status, HeaderMap headers = {},
                          std::unique_ptr<Body> body = nullptr)
      : status_(status), headers_(std::move(headers)), body_(BodyOrEmpty(std::move(body))) {}

  std::uint16_t GetStatus() const override { return status_; }
  void SetStatus(std::uint16_t status) override { status_ = status; }
  const Headers& GetHeaders() const override { return headers_; }
  Headers& GetHeaders() override { return headers_; }
  Body& GetBody() const override { return *body_; }
  void SetBody(std::unique_ptr<Body> body) override { body_ = BodyOrEmpty(std::move(body)); }

 private:
  std::uint16_t status_;
  StdMapHeaders headers_;
  std::unique_ptr<Body> body_;
};

// Without headers and without a body.
std::unique_ptr<Response> MakeEmptyResponse(std::uint16_t status);

// The text as it is. No header is added.
std::unique_ptr<Response> MakeTextResponse(std::uint16_t status, std::string text,
                                           HeaderMap headers = {});

}  // namespace Http
