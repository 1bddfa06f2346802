/*
 * Drives one HTTP request as a state machine that the frame loop advances with Run: lookup,
 * connect, send, receive, complete, then done, or error or cancelled. Each step calls the virtual
 * platform operations once and returns, leaving the state to resume on the next frame. Received
 * bytes pass through a TolvexHttpResponse. The observer supplies the request bytes, hears the body
 * length as it grows, and receives the body only once the request finishes. Start must be called
 * before Run does any work.
 */
#include "Common/TolvexSocket.h"
#include "Common/CIPhoneSocket.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"

#include <cerrno>
#include <cstring>

TolvexSocket::TolvexSocket(const char* host, int port, TolvexSocketObserver* observer)
    : m_port(port), m_hostName(host ? host : ""), m_observer(observer)
{
    std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
    // Replies larger than the configured limit make the parser fail rather than grow the body.
    m_response.SetMaxBody(static_cast<size_t>(tolvex::settings().maxReplyBytes));
}

TolvexSocket::~TolvexSocket() = default;

void TolvexSocket::SetAcceptIP(const char* address)
{
    m_acceptIp = address ? address : "";
}

void TolvexSocket::Fail(const char* why)
{
    m_failure = why;
    m_state = STATE_ERROR;
}

void TolvexSocket::Start()
{
    // A request still running is abandoned; its connection must not stay open behind it.
    if (m_socket >= 0) CloseSocket();
    m_state = STATE_LOOKUP;
    m_resolvedHost = nullptr;
    m_connectState = CONNECT_NONE;
    m_bytesSent = 0;
    m_failure = "";
    m_lastLoggedState = -1;
    m_response.Reset();
    std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
}

void TolvexSocket::Cancel()
{
    // Finished, failed or idle requests are left alone, so a delivered reply or a failure reason
    // is not overwritten.
    if (m_state == STATE_IDLE || m_state == STATE_DONE || m_state == STATE_ERROR) return;
    m_state = STATE_CANCELLED;
    m_connectState = CONNECT_NONE;
    CloseSocket();
}

bool TolvexSocket::IsInProgress()
{
    // Covers LOOKUP through COMPLETE, which includes the step still waiting to hand the body to
    // the observer.
    return m_state >= STATE_LOOKUP && m_state <= STATE_COMPLETE;
}

bool TolvexSocket::IsErrorOccurred()
{
    return m_state == STATE_ERROR;
}

void TolvexSocket::Run()
{
    switch (m_state)
    {
    case STATE_IDLE:
    case STATE_ERROR:
    case STATE_CANCELLED:
        // Once per state, not once per frame.
        if (m_lastLoggedState != m_state)
        {
            m_lastLoggedState = m_state;
            ZP_DEBUG_OUT("TolvexSocket: nothing to run in state %d (%s)\n", m_state, m_failure);
        }
        return;

    case STATE_LOOKUP:
        // Lookup is polled each frame, and a null result means it is still pending. It is
        // abandoned once the elapsed time reaches kLookupTimeoutMs (10000 ms).
        if (!m_resolvedHost)
        {
            m_resolvedHost = GetHostByName(m_hostName.c_str());
            if (!m_resolvedHost)
            {
                if (ZP_API_ELAPSED_MS(m_lookupStartTime, GetMSTime()) > kLookupTimeoutMs - 1)
                {
                    AbandonLookup();
                    Fail("host lookup timed out");
                }
                return;
            }
        }
        // If creation fails, the state stays LOOKUP with the host kept, so the next Run retries
        // creation without a new lookup.
        if (CreateSocket()) m_state = STATE_CONNECT;
        return;

    case STATE_CONNECT:
    {
        const int r = Connect();
        // A result of 1 means connected. Otherwise a pending connect is retried next frame, and
        // anything else closes and fails while keeping a reason the connect already recorded.
        if (r == 1)
        {
            m_bytesSent = 0;
            m_connectState = CONNECT_NONE;
            m_state = STATE_SEND;
        }
        else if (m_connectState != CONNECT_PENDING)
        {
            CloseSocket();
            if (m_state != STATE_ERROR || !*m_failure) Fail("connect failed");
        }
        return;
    }

    case STATE_SEND:
    {
        const int ready = Select(1);
        if (ready < 0)
        {
            CloseSocket();
            Fail("select failed while sending");
            return;
        }
        if (ready == 0) return;
        const char* data = m_observer ? m_observer->GetRequestData() : nullptr;
        const int total = m_observer ? m_observer->GetRequestLength() : 0;
        int remaining = total - m_bytesSent;
        // At most kChunk bytes go out per step: a 5000-byte request takes three sends of 2048,
        // 2048 and 904 bytes. A zero-length request goes straight to receiving.
        if (remaining > kChunk) remaining = kChunk;
        int sent = remaining > 0 ? Send(data + m_bytesSent, remaining) : 0;
        if (sent < 0)
        {
            // Temporary conditions retry on the next frame with the count unchanged.
            if (GetLastError() == EAGAIN || GetLastError() == EWOULDBLOCK || GetLastError() == EINTR) return;
            CloseSocket();
            Fail("send failed");
            return;
        }
        m_bytesSent += sent;
        if (m_bytesSent >= total)
        {
            m_response.Reset();
            m_state = STATE_RECEIVE;
        }
        return;
    }

    case STATE_RECEIVE:
    {
        if (Select(0) <= 0) return;
        // At most kChunk bytes are read, so the extra byte of the buffer stays zero.
        std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
        const int n = Recv(m_recvBuffer, kChunk);
        tolvex::TolvexHttpResponse::Result r;
        if (n < 0)
        {
            if (GetLastError() == EAGAIN || GetLastError() == EWOULDBLOCK || GetLastError() == EINTR) return;
            CloseSocket();
            Fail("receive failed");
            if (m_observer) m_observer->SetResponseLen(0);
            return;
        }
        // Zero bytes means the peer closed, which ends a close-delimited body and fails any other
        // unfinished reply.
        if (n == 0)
            r = m_response.OnClose();
        else
            r = m_response.Feed(m_recvBuffer, static_cast<size_t>(n));
        if (r == tolvex::TolvexHttpResponse::Failed)
        {
            // A reply cut short or malformed is a failure, never a shorter success.
            CloseSocket();
            Fail(m_response.Error());
            if (m_observer) m_observer->SetResponseLen(0);
            return;
        }
        if (m_observer) m_observer->SetResponseLen(static_cast<int>(m_response.BodyLength()));
        if (r == tolvex::TolvexHttpResponse::Complete)
        {
            // After a close the socket is spent, so the body is handed over at once. Otherwise
            // COMPLETE closes and delivers it on the next step.
            if (n == 0)
            {
                CloseSocket();
                if (m_observer)
                    m_observer->SetResponseData(m_response.Body().data(),
                                                static_cast<int>(m_response.Body().size()));
                m_state = STATE_DONE;
            }
            else
                m_state = STATE_COMPLETE;
        }
        return;
    }

    case STATE_COMPLETE:
        CloseSocket();
        if (m_observer)
            m_observer->SetResponseData(m_response.Body().data(), static_cast<int>(m_response.Body().size()));
        m_state = STATE_DONE;
        return;

    default:
        return;
    }
}

TolvexSocket* TolvexSocketFactory::GetSocket(const char* host, int port, TolvexSocketObserver* observer)
{
    return new CIPhoneSocket(host, port, observer);
}
