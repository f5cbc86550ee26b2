// The names in an FTP server's directory listing (LIST), for the upload's check that a
// file of its name is not there yet. Two kinds of line are read: Unix "ls -l" lines (the
// name is everything after the date, blanks included; "a -> b" links give "a") and DOS
// lines ("01-16-24  11:14AM  <DIR>  name" or a size in place of "<DIR>"). Every other line
// ("total 12", messages, garbage) is passed over, as is a name that holds "/", a control
// character, or is "." or "..". At most one entry a line, in the listing's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct rFtpListEntry {
  std::string name;
  bool folder = false;
};

std::vector<rFtpListEntry> ftp_list_parse(std::string_view listing);
