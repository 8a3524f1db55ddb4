#pragma once

class Form1;

// Receive handler of MSComm1: "connect ok" connects, a report chunk is kept, "OK" is dropped.
void MSComm1_OnComm(Form1 &form);
