/*
 * Dispatches each access through a table indexed by port number and reports it to the recorder, if
 * one is set. Reads are recorded after the device answers, because the entry holds the value
 * returned; writes are recorded before the device acts. A 16-bit access goes whole to the device
 * at its first port, and the PortDevice defaults split it into bytes there. The bus stores plain
 * pointers and owns neither devices nor recorder, so they must outlive their use here.
 */
#include "platform/port_bus.h"

namespace platform {

std::uint16_t PortDevice::In16(std::uint16_t port) {
  const std::uint8_t low = In8(port);
  // Asks this same device, not the bus, so port + 1 is not looked up again and the recorder sees
  // one word access.
  const std::uint8_t high = In8(static_cast<std::uint16_t>(port + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

void PortDevice::Out16(std::uint16_t port, std::uint16_t value) {
  Out8(port, static_cast<std::uint8_t>(value & 0xFF));
  Out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void PortDevice::OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) Out8(port, byte);
}

PortBus::PortBus() : devices_(65536, nullptr) {}

void PortBus::Attach(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  // The counter is wider than a port number: a 16-bit one would wrap after FFFFh and never pass a
  // `last` of FFFFh.
  for (unsigned port = first; port <= last; ++port) devices_[port] = device;
}

void PortBus::Record(PortAccess::Kind kind, std::uint16_t port, std::uint16_t value) {
  if (recorder_ != nullptr) recorder_->Record({kind, port, value});
}

std::uint8_t PortBus::In8(std::uint16_t port) {
  PortDevice* device = devices_[port];
  const std::uint8_t value = device != nullptr ? device->In8(port) : 0xFF;
  Record(PortAccess::Kind::In8, port, value);
  return value;
}

void PortBus::Out8(std::uint16_t port, std::uint8_t value) {
  Record(PortAccess::Kind::Out8, port, value);
  if (PortDevice* device = devices_[port]) device->Out8(port, value);
}

// A recorder sees every byte as its own OUT.
void PortBus::OutBlock8(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) Record(PortAccess::Kind::Out8, port, byte);
  if (PortDevice* device = devices_[port]) device->OutBlock8(port, bytes);
}

std::uint16_t PortBus::In16(std::uint16_t port) {
  PortDevice* device = devices_[port];
  const std::uint16_t value = device != nullptr ? device->In16(port) : 0xFFFF;
  Record(PortAccess::Kind::In16, port, value);
  return value;
}

void PortBus::Out16(std::uint16_t port, std::uint16_t value) {
  Record(PortAccess::Kind::Out16, port, value);
  if (PortDevice* device = devices_[port]) device->Out16(port, value);
}

}  // namespace platform
