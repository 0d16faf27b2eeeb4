// A small HTTP/1.1 server on 127.0.0.1 for tests of URL readers: it serves one body at
// /sound (HEAD and GET, with or without a byte range, and as the answer to a POST),
// answers 404 elsewhere, and logs every request, with its header lines and its body. Options make it
// misbehave the ways servers do: leave out the length, ignore ranges, redirect elsewhere, or send slowly. One
// thread per connection; every answer closes its connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback_http {

struct Request {
    std::string method, path, range;  // range: the Range header's value, "" without one
    std::vector<std::string> headers; // every header line as sent ("Name: value")
    std::string body;                 // the bytes its Content-Length announced

    // The value of header name (case as sent), "" without one.
    std::string Header(const std::string& name) const {
        for (const std::string& line : headers)
            if (line.size() > name.size() + 1 && line.compare(0, name.size() + 2, name + ": ") == 0)
                return line.substr(name.size() + 2);
        return {};
    }
};

class Server {
  public:
    explicit Server(std::string body) : body_(std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~Server() {
        stopping_ = true;
        acceptor_.join();
        close(listener_);
        for (std::thread& connection : connections_)
            connection.join();
    }

    std::string URL(const std::string& path = "/sound") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<Request> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Misbehaviours and pace.
    std::atomic<bool> omitLength{false};   // no Content-Length in answers
    std::atomic<bool> ignoreRanges{false}; // always the whole body with 200
    std::atomic<long> bytesPerSecond{0};   // 0: as fast as the socket takes them
    std::string redirectTo;                // when set, every request is sent there (302)

  private:
    void Accept() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            connections_.emplace_back([this, connection] {
                Serve(connection);
                close(connection);
            });
        }
    }

    // Reads until bytes holds at least until (or, for npos, the blank line ending the
    // head); false when the peer went away.
    bool ReadUntil(int connection, std::string& bytes, std::size_t until) {
        char chunk[1024];
        while (until == std::string::npos ? bytes.find("\r\n\r\n") == std::string::npos
                                          : bytes.size() < until) {
            pollfd waiting{connection, POLLIN, 0};
            if (stopping_ || poll(&waiting, 1, 50) < 0) return false;
            if (!(waiting.revents & POLLIN)) continue;
            const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    static std::string Header(const std::string& head, const std::string& name) {
        const std::size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        const std::size_t from = at + name.size() + 4;
        return head.substr(from, head.find("\r\n", from) - from);
    }

    // Sends bytes at the set pace; false when the peer went away.
    bool Send(int connection, const std::string& bytes) {
        const long pace = bytesPerSecond.load();
        const std::size_t step = pace > 0 ? static_cast<std::size_t>(std::max(pace / 50, 1L)) : bytes.size();
        for (std::size_t sent = 0; sent < bytes.size();) {
            if (stopping_) return false;
            const std::size_t count = std::min(step, bytes.size() - sent);
            const ssize_t done = send(connection, bytes.data() + sent, count, MSG_NOSIGNAL);
            if (done <= 0) return false;
            sent += static_cast<std::size_t>(done);
            if (pace > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void Serve(int connection) {
        std::string head;
        if (!ReadUntil(connection, head, std::string::npos)) return;
        Request request;
        const std::size_t space = head.find(' ');
        request.method = head.substr(0, space);
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.range = Header(head, "Range");
        const std::size_t end = head.find("\r\n\r\n");
        for (std::size_t line = head.find("\r\n") + 2; line < end;) {
            const std::size_t next = head.find("\r\n", line);
            request.headers.push_back(head.substr(line, next - line));
            line = next + 2;
        }
        // The body: what came after the head, then the rest of its announced length.
        request.body = head.substr(end + 4);
        const std::string length = Header(head, "Content-Length");
        if (!length.empty()) {
            const std::size_t wanted = std::stoul(length);
            if (!ReadUntil(connection, request.body, wanted)) return;
            request.body.resize(wanted);
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const bool head_only = request.method == "HEAD";
        std::string status = "200 OK", extra, body = body_;
        if (!redirectTo.empty()) {
            status = "302 Found";
            extra = "Location: " + redirectTo + "\r\n";
            body.clear();
        } else if (request.path != "/sound") {
            status = "404 Not Found";
            body = "no such thing";
        } else if (!request.range.empty() && !ignoreRanges) {
            unsigned long first = 0, last = 0;
            if (std::sscanf(request.range.c_str(), "bytes=%lu-%lu", &first, &last) == 2 &&
                first < body_.size()) {
                last = std::min<unsigned long>(last, body_.size() - 1);
                status = "206 Partial Content";
                extra = "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                        std::to_string(body_.size()) + "\r\n";
                body = body_.substr(first, last - first + 1);
            } else {
                status = "416 Range Not Satisfiable";
                body.clear();
            }
        }
        std::string answer =
            "HTTP/1.1 " + status + "\r\nConnection: close\r\nAccept-Ranges: bytes\r\n" + extra;
        if (!omitLength) answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        answer += "\r\n";
        if (!Send(connection, answer) || head_only) return;
        Send(connection, body);
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_; // touched by the acceptor only, joined at the end
    std::mutex mutex_;
    std::vector<Request> requests_;
};

} // namespace loopback_http
