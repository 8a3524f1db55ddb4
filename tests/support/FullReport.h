#pragma once

#include <QByteArray>

// A whole IPCONFIG report in which every value differs from the factory's.
inline const QByteArray FullReport = "IP : 10.1.2.3\r\nGateIP: 10.1.2.1\r\nMask: 255.255.0.0\r\n"
                                     "MAC: 02-00-00-12-34-56\r\nDevice ID: 3915\r\nProtocol: UDP\r\n"
                                     "Baudrate: 115200bps\r\nParity: Even\r\nDebug: NO\r\n"
                                     "Local port1: 8081\r\nServer IP1: 10.1.2.100\r\n"
                                     "Server IP2: 0.0.0.0\r\nServer port1: 8082\r\n"
                                     "Server enable1: YES\r\nReset: 60\r\n";
