#pragma once

class Form1;

// Construction of the window, one group box per builder, in the order Form1's constructor
// calls them. Each builder is defined in the Build*.cpp of its name.
void BuildBanner(Form1 &form);
void BuildConnectionGroup(Form1 &form);
void BuildSettingsGroup(Form1 &form);
void BuildClientSettingsGroup(Form1 &form);
void BuildProgressAndControls(Form1 &form);
void BuildLogGroup(Form1 &form);
void BuildHiddenControls(Form1 &form);
