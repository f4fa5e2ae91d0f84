// The I/O port bus. The program reaches every device through In8/Out8/In16/Out16 exactly as a
// DOS program does with IN and OUT; the bus dispatches by port number to the device that
// decodes it. Reads of a port no device decodes return FFh, as an open bus does.
//
// A 16-bit access goes to the device as one 16-bit access (the sound card's register data
// port treats a word write differently from two byte writes). A device that does not care
// splits it: low byte at the port, high byte at port + 1.
//
// Tests attach a PortRecorder to see every access in program order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc.h"

namespace platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t In8(std::uint16_t port) = 0;
  virtual void Out8(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint16_t In16(std::uint16_t port);
  virtual void Out16(std::uint16_t port, std::uint16_t value);
  // REP OUTSB: the bytes to one port in order, as that many Out8s.
  virtual void OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes);
};

struct PortAccess {
  enum class Kind : std::uint8_t { In8, Out8, In16, Out16 };
  Kind kind;
  std::uint16_t port;
  std::uint16_t value;  // written, or read back
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

class PortRecorder {
 public:
  void Record(const PortAccess& access) { accesses.push_back(access); }
  void Clear() { accesses.clear(); }
  std::vector<PortAccess> accesses;
};

class PortBus final : public Io {
 public:
  PortBus();

  // Decode ports first..last (inclusive) to `device`. A later attachment wins.
  void Attach(std::uint16_t first, std::uint16_t last, PortDevice* device);
  void SetRecorder(PortRecorder* recorder) { recorder_ = recorder; }

  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  std::uint16_t In16(std::uint16_t port) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  void OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) override;

 private:
  void Record(PortAccess::Kind kind, std::uint16_t port, std::uint16_t value);

  std::vector<PortDevice*> devices_;  // one slot per port number, 65,536
  PortRecorder* recorder_ = nullptr;
};

}  // namespace platform
