// SPDX-License-Identifier: GPL-3.0-or-later

// Linked with an empty and a relative search path, to show that the search
// path check catches both.
int main()
{
    return 0;
}
