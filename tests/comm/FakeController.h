#pragma once
// Test doubles of the serial line.
//
// CFakeLine is one scripted line shared by every CFakePort of a test (the
// service's identification port and the command set's port). It records the
// command text of every frame written, port opens and closes, and gaps in
// time between them ("+4000ms"), and plays back what successive Read calls
// return. CFakeController answers the frames like a controller of the Q7_R
// family with a table of variables; tests change its status word, model
// text and option byte, make it fail single commands, or delay answers.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comm/Frame.h"
#include "comm/Q7RCommandText.h"
#include "comm/SerialPort.h"
#include "platform/Clock.h"

namespace varnex::test {

struct ReadStep {
    int rc = 0;          // what Read returns
    std::string bytes;   // the chunk (empty: nothing waiting)
    // Clock time from which the step is delivered; before it Read finds
    // nothing and the step stays queued (a late answer).
    std::int64_t atMs = 0;
};

class CFakeLine {
public:
    explicit CFakeLine(IClock& clock) : m_Clock(clock) {}

    // Called with every frame written; typically queues an answer.
    std::function<void(const std::string& frame)> onWrite;
    // What successive Read calls return, in order of arrival time; when
    // nothing has arrived, Read finds nothing.
    std::deque<ReadStep> reads;
    // Connect results: taken from the front while not empty, else 0.
    std::deque<int> connectResults;
    bool writeFails = false;

    // Events in order: "CONNECT", "DISCONNECT", command texts, "+Nms" gaps.
    std::vector<std::string> log;
    // Whole frames written, with the clock time of each write.
    std::vector<std::pair<std::int64_t, std::string>> frames;
    int openPorts = 0;
    int maxOpenPorts = 0;
    int readCalls = 0;

    void Event(const std::string& text) {
        const std::int64_t now = m_Clock.NowMs();
        if (m_HaveLast && now > m_LastMs) log.push_back("+" + std::to_string(now - m_LastMs) + "ms");
        m_HaveLast = true;
        m_LastMs = now;
        log.push_back(text);
    }
    // Only the command texts, without opens, closes and gaps.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e != "CONNECT" && e != "DISCONNECT" && e[0] != '+') out.push_back(e);
        return out;
    }
    IClock& Clock() { return m_Clock; }

private:
    IClock& m_Clock;
    bool m_HaveLast = false;
    std::int64_t m_LastMs = 0;
};

class CFakePort : public ISerialPort {
public:
    explicit CFakePort(CFakeLine& line) : m_Line(line) {}
    ~CFakePort() override { Disconnect(); }

    int Connect() override {
        Disconnect();
        int rc = 0;
        if (!m_Line.connectResults.empty()) {
            rc = m_Line.connectResults.front();
            m_Line.connectResults.pop_front();
        }
        if (rc != 0) return rc;
        m_Open = true;
        ++m_Line.openPorts;
        if (m_Line.openPorts > m_Line.maxOpenPorts) m_Line.maxOpenPorts = m_Line.openPorts;
        m_Line.Event("CONNECT");
        return 0;
    }
    int Disconnect() override {
        if (m_Open) {
            m_Open = false;
            --m_Line.openPorts;
            m_Line.Event("DISCONNECT");
        }
        return 0;
    }
    bool IsOpen() const override { return m_Open; }
    int Read(std::string& chunk, int& count) override {
        ++m_Line.readCalls;
        chunk.clear();
        count = 0;
        // Steps are delivered in order of arrival time (equal times in queue order).
        auto next = m_Line.reads.end();
        for (auto it = m_Line.reads.begin(); it != m_Line.reads.end(); ++it)
            if (next == m_Line.reads.end() || it->atMs < next->atMs) next = it;
        if (next == m_Line.reads.end() || next->atMs > m_Line.Clock().NowMs()) return 0;
        ReadStep step = *next;
        m_Line.reads.erase(next);
        if (step.rc != 0) return step.rc;
        chunk = step.bytes;
        count = static_cast<int>(chunk.size());
        return 0;
    }
    bool Write(const std::string& frame) override {
        if (m_Line.writeFails) return false;
        m_Line.frames.emplace_back(m_Line.Clock().NowMs(), frame);
        std::string buffer = frame;
        frame::RequestFrame request;
        const frame::RequestParse parsed = frame::TakeRequestFrame(buffer, request);
        m_Line.Event(parsed == frame::RequestParse::kOk ? request.commandText : "<bad frame>");
        if (m_Line.onWrite) m_Line.onWrite(frame);
        return true;
    }

private:
    CFakeLine& m_Line;
    bool m_Open = false;
};

inline PortFactory FakePortFactory(CFakeLine& line) {
    return [&line] { return std::unique_ptr<ISerialPort>(new CFakePort(line)); };
}

class CFakeController {
public:
    static constexpr std::int32_t kBit22 = 1 << 22;
    static constexpr std::int32_t kBit23 = 1 << 23;
    static constexpr std::int32_t kBit25 = 1 << 25;

    std::int32_t status = kBit25;                  // write enable on, nothing else
    std::string model = "Q7AR-P12345-ABC";
    int option = 0;
    std::map<std::string, std::int32_t> variables;   // by VariableText ("C1001500")
    // Command texts that get no answer at all, or an error end code.
    std::set<std::string> silentOn;
    std::set<std::string> errorOn;
    // Command text -> delay of its answer (in 50 ms polls of nothing first).
    std::map<std::string, int> delayMs;
    // Every write received, in order: variable text -> value.
    std::vector<std::pair<std::string, std::int32_t>> written;
    std::vector<std::string> operations;

    void Attach(CFakeLine& line) {
        line.onWrite = [this, &line](const std::string& frame) {
            const std::string answer = AnswerTo(frame);
            if (answer.empty()) return;
            std::string buffer = frame;
            frame::RequestFrame request;
            frame::TakeRequestFrame(buffer, request);
            auto delay = delayMs.find(request.commandText);
            if (delay != delayMs.end())
                for (int t = 0; t < delay->second; t += 50) line.reads.push_back({0, ""});
            line.reads.push_back({0, answer});
        };
    }

    std::int32_t Get(const q7r::Variable& v) const {
        auto it = variables.find(q7r::VariableText(v));
        return it == variables.end() ? 0 : it->second;
    }
    void Set(const q7r::Variable& v, std::int32_t value) { variables[q7r::VariableText(v)] = value; }

    // The answer frame to a request frame ("" for no answer).
    std::string AnswerTo(const std::string& frameBytes) {
        std::string buffer = frameBytes;
        frame::RequestFrame request;
        if (frame::TakeRequestFrame(buffer, request) != frame::RequestParse::kOk) return {};
        const std::string& text = request.commandText;
        if (silentOn.count(text)) return {};
        const std::string echo = text.substr(0, 4);
        if (errorOn.count(text)) return frame::BuildAnswerFrame(echo, "", "0F");
        q7r::ParsedCommand cmd;
        if (!q7r::ParseCommandText(text, cmd)) return frame::BuildAnswerFrame(echo, "", "00", "1001");
        switch (cmd.kind) {
            case q7r::ParsedCommand::kModelRead: {
                std::string data = model;   // padded with blanks, as the controller does
                data.resize(data.size() + 5, ' ');
                return frame::BuildAnswerFrame(echo, data);
            }
            case q7r::ParsedCommand::kOptionRead: {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", option & 0xFF);
                return frame::BuildAnswerFrame(echo, std::string("000000") + hex);
            }
            case q7r::ParsedCommand::kOperation:
                operations.push_back(cmd.operation);
                return frame::BuildAnswerFrame(echo, "");
            case q7r::ParsedCommand::kReadOne:
                return frame::BuildAnswerFrame(echo, q7r::HexValue(Value(cmd.variables[0])));
            case q7r::ParsedCommand::kReadMany: {
                std::vector<std::int32_t> values;
                for (const q7r::Variable& v : cmd.variables) values.push_back(Value(v));
                return frame::BuildAnswerFrame(echo, q7r::ReadManyAnswerData(cmd.variables, values));
            }
            case q7r::ParsedCommand::kWriteOne:
            case q7r::ParsedCommand::kWriteMany:
                for (size_t i = 0; i < cmd.variables.size(); ++i) {
                    written.emplace_back(q7r::VariableText(cmd.variables[i]), cmd.values[i]);
                    variables[q7r::VariableText(cmd.variables[i])] = cmd.values[i];
                }
                return frame::BuildAnswerFrame(echo, "");
        }
        return {};
    }

private:
    std::int32_t Value(const q7r::Variable& v) const {
        if (v == q7r::kStatus) return status;
        return Get(v);
    }
};

}  // namespace varnex::test
