#!/usr/bin/env python3
"""Writes the locale table, framework/system/zef_i18n_locales.cpp.

Run from anywhere: python3 framework/system/data/make_locales.py [--out-dir FOLDER] (framework/system/ by
default; the tests write into a folder of their own to compare). Needs Python 3's standard
library and ICU's shared library with its data (libicu72, through ctypes): the native
names are the names ICU's data gives each locale in its own language.

Each entry has its codes (language, country, variant), its English name, its native name,
the keys of its ANSI and OEM code pages and its script, all listed below. The native name
is "language (country)" in the locale's own language; where ICU has no name of the
language or the country in that language, the English name stands in for it (listed in
the output as the run goes). A few entries keep the native names they have always had
(NATIVE_NAMES). The Vietnamese names are written as Windows-1258 writes Vietnamese: the
vowels with their own letters, the tone marks as combining marks.

Native names are stored as 8-bit text: characters up to U+00FF as single bytes, every run
of characters above as one character reference "~($...$...)" with the upper-case
hexadecimal code of each character.
"""

import argparse
import ctypes
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
FAMILY = os.path.dirname(HERE)
ICU_VERSION = 72

# In table order: the key (language, "-" and the country when there is one, a blank and
# the variant when there is one) and the English name.
LOCALES = """\
af Afrikaans
af-ZA Afrikaans (South Africa)
sq Albanian
sq-AL Albanian (Albania)
gsw-FR Alsatian (France)
am-ET Amharic (Ethiopia)
ar Arabic
ar-DZ Arabic (Algeria)
ar-BH Arabic (Bahrain)
ar-EG Arabic (Egypt)
ar-IQ Arabic (Iraq)
ar-JO Arabic (Jordan)
ar-KW Arabic (Kuwait)
ar-LB Arabic (Lebanon)
ar-LY Arabic (Libya)
ar-MA Arabic (Morocco)
ar-OM Arabic (Oman)
ar-QA Arabic (Qatar)
ar-SA Arabic (Saudi Arabia)
ar-SY Arabic (Syria)
ar-TN Arabic (Tunisia)
ar-AE Arabic (U.A.E.)
ar-YE Arabic (Yemen)
hy Armenian
hy-AM Armenian (Armenia)
as-IN Assamese (India)
az Azeri
az-AZ Cyrl Azeri (Cyrillic, Azerbaijan)
az-AZ Latn Azeri (Latin, Azerbaijan)
ba-RU Bashkir (Russia)
eu Basque
eu-ES Basque (Basque)
be Belarusian
be-BY Belarusian (Belarus)
bn-BD Bengali (Bangladesh)
bn-IN Bengali (India)
bs-BA Cyrl Bosnian (Cyrillic, Bosnia and Herzegovina)
bs-BA Latn Bosnian (Latin, Bosnia and Herzegovina)
br-FR Breton (France)
bg Bulgarian
bg-BG Bulgarian (Bulgaria)
ca Catalan
ca-ES Catalan (Catalan)
zh-HK Chinese (Hong Kong S.A.R.)
zh-MO Chinese (Macao S.A.R.)
zh-CN Chinese (People's Republic of China)
zh Hans Chinese (Simplified)
zh-SG Chinese (Singapore)
zh-TW Chinese (Taiwan)
zh Hant Chinese (Traditional)
co-FR Corsican (France)
hr Croatian
hr-HR Croatian (Croatia)
hr-BA Croatian (Latin, Bosnia and Herzegovina)
cs Czech
cs-CZ Czech (Czech Republic)
da Danish
da-DK Danish (Denmark)
prs-AF Dari (Afghanistan)
div Divehi
div-MV Divehi (Maldives)
nl Dutch
nl-BE Dutch (Belgium)
nl-NL Dutch (Netherlands)
en English
en-AU English (Australia)
en-BZ English (Belize)
en-CA English (Canada)
en-029 English (Caribbean)
en-IN English (India)
en-IE English (Ireland)
en-JM English (Jamaica)
en-MY English (Malaysia)
en-NZ English (New Zealand)
en-PH English (Republic of the Philippines)
en-SG English (Singapore)
en-ZA English (South Africa)
en-TT English (Trinidad and Tobago)
en-GB English (United Kingdom)
en-US English (United States)
en-ZW English (Zimbabwe)
et Estonian
et-EE Estonian (Estonia)
fo Faroese
fo-FO Faroese (Faroe Islands)
fil-PH Filipino (Philippines)
fi Finnish
fi-FI Finnish (Finland)
fr French
fr-BE French (Belgium)
fr-CA French (Canada)
fr-FR French (France)
fr-LU French (Luxembourg)
fr-MC French (Principality of Monaco)
fr-CH French (Switzerland)
fy-NL Frisian (Netherlands)
gl Galician
gl-ES Galician (Galician)
ka Georgian
ka-GE Georgian (Georgia)
de German
de-AT German (Austria)
de-DE German (Germany)
de-LI German (Liechtenstein)
de-LU German (Luxembourg)
de-CH German (Switzerland)
el Greek
el-GR Greek (Greece)
kl-GL Greenlandic (Greenland)
gu Gujarati
gu-IN Gujarati (India)
ha-NG Latn Hausa (Latin, Nigeria)
he Hebrew
he-IL Hebrew (Israel)
hi Hindi
hi-IN Hindi (India)
hu Hungarian
hu-HU Hungarian (Hungary)
is Icelandic
is-IS Icelandic (Iceland)
ig-NG Igbo (Nigeria)
id Indonesian
id-ID Indonesian (Indonesia)
iu-CA Latn Inuktitut (Latin, Canada)
iu-CA Cans Inuktitut (Syllabics, Canada)
ga-IE Irish (Ireland)
xh-ZA IsiXhosa (South Africa)
zu-ZA IsiZulu (South Africa)
it Italian
it-IT Italian (Italy)
it-CH Italian (Switzerland)
ja Japanese
ja-JP Japanese (Japan)
kn Kannada
kn-IN Kannada (India)
kk Kazakh
kk-KZ Kazakh (Kazakhstan)
km-KH Khmer (Cambodia)
qut-GT K'iche (Guatemala)
rw-RW Kinyarwanda (Rwanda)
sw Kiswahili
sw-KE Kiswahili (Kenya)
kok Konkani
kok-IN Konkani (India)
ko Korean
ko-KR Korean (Korea)
ky Kyrgyz
ky-KG Kyrgyz (Kyrgyzstan)
lo-LA Lao (Lao P.D.R.)
lv Latvian
lv-LV Latvian (Latvia)
lt Lithuanian
lt-LT Lithuanian (Lithuania)
wee-DE Lower Sorbian (Germany)
lb-LU Luxembourgish (Luxembourg)
mk Macedonian
mk-MK Macedonian (Former Yugoslav Republic of Macedonia)
ms Malay
ms-BN Malay (Brunei Darussalam)
ms-MY Malay (Malaysia)
ml-IN Malayalam (India)
mt-MT Maltese (Malta)
mi-NZ Maori (New Zealand)
arn-CL Mapudungun (Chile)
mr Marathi
mr-IN Marathi (India)
moh-CA Mohawk (Mohawk)
mn Mongolian
mn-MN Mongolian (Cyrillic, Mongolia)
mn-CN Mong Mongolian (Traditional Mongolian, PRC)
ne-NP Nepali (Nepal)
no Norwegian
nb-NO Norwegian, Bokmal (Norway)
nn-NO Norwegian, Nynorsk (Norway)
oc-FR Occitan (France)
or-IN Oriya (India)
ps-AF Pashto (Afghanistan)
fa Persian
fa-IR Persian
pl Polish
pl-PL Polish (Poland)
pt Portuguese
pt-BR Portuguese (Brazil)
pt-PT Portuguese (Portugal)
pa Punjabi
pa-IN Punjabi (India)
quz-BO Quechua (Bolivia)
quz-EC Quechua (Ecuador)
quz-PE Quechua (Peru)
ro Romanian
ro-RO Romanian (Romania)
rm-CH Romansh (Switzerland)
ru Russian
ru-RU Russian (Russia)
smn-FI Sami, Inari (Finland)
smj-NO Sami, Lule (Norway)
smj-SE Sami, Lule (Sweden)
se-FI Sami, Northern (Finland)
se-NO Sami, Northern (Norway)
se-SE Sami, Northern (Sweden)
sms-FI Sami, Skolt (Finland)
sma-NO Sami, Southern (Norway)
sma-SE Sami, Southern (Sweden)
sa Sanskrit
sa-IN Sanskrit (India)
sr Serbian
sr-BA Cyrl Serbian (Cyrillic, Bosnia and Herzegovina)
sr-SP Cyrl Serbian (Cyrillic, Serbia)
sr-BA Latn Serbian (Latin, Bosnia and Herzegovina)
sr-SP Latn Serbian (Latin, Serbia)
nso-ZA Sesotho sa Leboa (South Africa)
tn-ZA Setswana (South Africa)
si-LK Sinhala (Sri Lanka)
sk Slovak
sk-SK Slovak (Slovakia)
sl Slovenian
sl-SI Slovenian (Slovenia)
es Spanish
es-AR Spanish (Argentina)
es-BO Spanish (Bolivia)
es-CL Spanish (Chile)
es-CO Spanish (Colombia)
es-CR Spanish (Costa Rica)
es-DO Spanish (Dominican Republic)
es-EC Spanish (Ecuador)
es-SV Spanish (El Salvador)
es-GT Spanish (Guatemala)
es-HN Spanish (Honduras)
es-MX Spanish (Mexico)
es-NI Spanish (Nicaragua)
es-PA Spanish (Panama)
es-PY Spanish (Paraguay)
es-PE Spanish (Peru)
es-PR Spanish (Puerto Rico)
es-ES Spanish (Spain)
es-US Spanish (United States)
es-UY Spanish (Uruguay)
es-VE Spanish (Venezuela)
sv Swedish
sv-FI Swedish (Finland)
sv-SE Swedish (Sweden)
syr Syriac
syr-SY Syriac (Syria)
tg-TJ Cyrl Tajik (Cyrillic, Tajikistan)
tmz-DZ Latn Tamazight (Latin, Algeria)
ta Tamil
ta-IN Tamil (India)
tt Tatar
tt-RU Tatar (Russia)
te Telugu
te-IN Telugu (India)
th Thai
th-TH Thai (Thailand)
bo-CN Tibetan (PRC)
bo-BT Tibetan (Bhutan)
tr Turkish
tr-TR Turkish (Turkey)
tk-TM Turkmen (Turkmenistan)
ug-CN Uighur (PRC)
uk Ukrainian
uk-UA Ukrainian (Ukraine)
wen-DE Upper Sorbian (Germany)
ur Urdu
ur-PK Urdu (Islamic Republic of Pakistan)
uz Uzbek
uz-UZ Cyrl Uzbek (Cyrillic, Uzbekistan)
uz-UZ Latn Uzbek (Latin, Uzbekistan)
vi Vietnamese
vi-VN Vietnamese (Vietnam)
cy-GB Welsh (United Kingdom)
wo-SN Wolof (Senegal)
sah-RU Yakut (Russia)
ii-CN Yi (PRC)
yo-NG Yoruba (Nigeria)
"""

# ANSI code page, OEM code page ("none" for none) and script of every entry.
ENCODINGS = """\
Windows1250 OEM852 Latn: sq, sq-AL, bs-BA Latn, hr, hr-HR, hr-BA, cs, cs-CZ, hu, hu-HU, pl, pl-PL, ro, ro-RO, sr-BA Latn, sr-SP Latn, sk, sk-SK, sl, sl-SI, tk-TM
Windows1251 OEM855 Cyrl: bs-BA Cyrl, sr, sr-BA Cyrl, sr-SP Cyrl
Windows1251 OEM866 Cyrl: az-AZ Cyrl, ba-RU, be, be-BY, bg, bg-BG, kk, kk-KZ, ky, ky-KG, mk, mk-MK, mn, mn-MN, ru, ru-RU, tg-TJ Cyrl, tt, tt-RU, uk, uk-UA, uz-UZ Cyrl, sah-RU
Windows1252 OEM437 Latn: en, en-IN, en-MY, en-PH, en-SG, en-ZA, en-US, en-ZW, fil-PH, ha-NG Latn, ig-NG, iu-CA Latn, rw-RW, sw, sw-KE, yo-NG
Windows1252 OEM850 Latn: af, af-ZA, gsw-FR, eu, eu-ES, br-FR, ca, ca-ES, co-FR, da, da-DK, nl, nl-BE, nl-NL, en-AU, en-BZ, en-CA, en-029, en-IE, en-JM, en-NZ, en-TT, en-GB, fo, fo-FO, fi, fi-FI, fr, fr-BE, fr-CA, fr-FR, fr-LU, fr-MC, fr-CH, fy-NL, gl, gl-ES, de, de-AT, de-DE, de-LI, de-LU, de-CH, kl-GL, is, is-IS, id, id-ID, ga-IE, xh-ZA, zu-ZA, it, it-IT, it-CH, qut-GT, wee-DE, lb-LU, ms, ms-BN, ms-MY, arn-CL, moh-CA, no, nb-NO, nn-NO, oc-FR, pt, pt-BR, pt-PT, quz-BO, quz-EC, quz-PE, rm-CH, smn-FI, smj-NO, smj-SE, se-FI, se-NO, se-SE, sms-FI, sma-NO, sma-SE, nso-ZA, tn-ZA, es, es-AR, es-BO, es-CL, es-CO, es-CR, es-DO, es-EC, es-SV, es-GT, es-HN, es-MX, es-NI, es-PA, es-PY, es-PE, es-PR, es-ES, es-US, es-UY, es-VE, sv, sv-FI, sv-SE, tmz-DZ Latn, wen-DE, cy-GB, wo-SN
Windows1253 OEM737 Grek: el, el-GR
Windows1254 OEM857 Cyrl: uz
Windows1254 OEM857 Latn: az, az-AZ Latn, tr, tr-TR, uz-UZ Latn
Windows1255 OEM862 Hebr: he, he-IL
Windows1256 OEM720 Arab: ar, ar-DZ, ar-BH, ar-EG, ar-IQ, ar-JO, ar-KW, ar-LB, ar-LY, ar-MA, ar-OM, ar-QA, ar-SA, ar-SY, ar-TN, ar-AE, ar-YE, prs-AF, fa, fa-IR, ug-CN, ur, ur-PK
Windows1257 OEM775 Latn: et, et-EE, lv, lv-LV, lt, lt-LT
Windows1258 none Latn: vi, vi-VN
Windows874 none Thai: th, th-TH
Windows932 none Jpan: ja, ja-JP
Windows936 none Hans: zh-CN, zh Hans, zh-SG
Windows949 none Kore: ko, ko-KR
Windows950 none Hant: zh-HK, zh-MO, zh-TW, zh Hant
none none Arab: ps-AF
none none Armn: hy, hy-AM
none none Beng: as-IN, bn-BD, bn-IN
none none Cans: iu-CA Cans
none none Deva: hi, hi-IN, kok, kok-IN, mr, mr-IN, ne-NP, sa, sa-IN
none none Ethi: am-ET
none none Geor: ka, ka-GE
none none Gujr: gu, gu-IN
none none Guru: pa, pa-IN
none none Khmr: km-KH
none none Knda: kn, kn-IN
none none Laoo: lo-LA
none none Latn: mt-MT, mi-NZ
none none Mlym: ml-IN
none none Mong: mn-CN Mong
none none Orya: or-IN
none none Sinh: si-LK
none none Syrc: syr, syr-SY
none none Taml: ta, ta-IN
none none Telu: te, te-IN
none none Thaa: div, div-MV
none none Tibt: bo-CN, bo-BT
none none Yiii: ii-CN
"""

# Native names kept as stored, as Python text.
NATIVE_NAMES = {
    'ar': '\u0627\u0644\u0639\u0631\u0628\u064a\u0629\u200f',
    'az-AZ Cyrl': '\u0410\u0437\u04d9\u0440\u0431\u0430\u0458\u04b9\u0430\u043d '
                  '(\u0410\u0437\u04d9\u0440\u0431\u0430\u0458\u04b9\u0430\u043d)',
    'zh Hans': '\u4e2d\u6587(\u7b80\u4f53)',
    'zh Hant': '\u4e2d\u6587(\u7e41\u9ad4)',
    'vi': 'Ti\u00ea\u0301ng Vi\u00ea\u0323t',
}

# Codes this table uses where ICU's data has others.
ICU_LANGUAGE = {'wee': 'dsb', 'wen': 'hsb', 'tmz': 'tzm', 'div': 'dv', 'quz': 'qu', 'qut': 'quc'}
ICU_DISPLAY_LOCALE = {'prs': 'fa'}  # Dari is named in the Persian of Afghanistan
ICU_COUNTRY = {'SP': 'RS'}

U_USING_DEFAULT_WARNING = -127


class Icu:
    def __init__(self):
        self.library = ctypes.CDLL('libicuuc.so.%d' % ICU_VERSION)

    def display(self, routine, code, display_locale):
        function = getattr(self.library, '%s_%d' % (routine, ICU_VERSION))
        function.restype = ctypes.c_int32
        function.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int32,
                             ctypes.POINTER(ctypes.c_int)]
        buffer = (ctypes.c_uint16 * 512)()
        status = ctypes.c_int(0)
        length = function(code.encode(), display_locale.encode(), buffer, 512, ctypes.byref(status))
        if status.value > 0 or status.value == U_USING_DEFAULT_WARNING:
            return None
        text = bytes(buffer)[:2 * length].decode('utf-16-le')
        return text if text and text != code.split('_')[-1] else None


def parse_locales():
    entries = []
    for line in LOCALES.strip().split('\n'):
        key, english = line.split(' ', 1)
        variant = ''
        first, _, rest = english.partition(' ')
        if first in ('Cyrl', 'Latn', 'Hans', 'Hant', 'Cans', 'Mong'):
            variant, english = first, rest
        language, _, country = key.partition('-')
        entries.append({'language': language, 'country': country, 'variant': variant, 'english': english,
                        'key': key + (' ' + variant if variant else '')})
    return entries


def parse_encodings(entries):
    by_key = {e['key']: e for e in entries}
    for line in ENCODINGS.strip().split('\n'):
        head, keys = line.split(':')
        ansi, oem, script = head.split()
        for key in keys.split(','):
            entry = by_key[key.strip()]
            check('script' not in entry, key + ' is listed twice')
            entry['ansi'] = None if ansi == 'none' else '~{cp<#%s>}' % ansi
            entry['oem'] = None if oem == 'none' else '~{cp<#%s>}' % oem
            entry['script'] = script
    for entry in entries:
        check('script' in entry, entry['key'] + ' has no encodings')


def check(condition, message):
    if not condition:
        sys.exit('make_locales: ' + message)


def fold_to_windows1258(text):
    # Precomposed where Windows-1258 has the letter, combining marks for the rest.
    out = []
    for cluster in clusters(unicodedata.normalize('NFD', text)):
        base, marks = cluster[0], list(cluster[1:])
        changed = True
        while changed:
            changed = False
            for mark in marks:
                composed = unicodedata.normalize('NFC', base + mark)
                if len(composed) == 1 and encodes(composed, 'cp1258'):
                    base = composed
                    marks.remove(mark)
                    changed = True
                    break
        out.append(base + ''.join(marks))
    return ''.join(out)


def clusters(text):
    result = []
    for c in text:
        if result and unicodedata.combining(c):
            result[-1] += c
        else:
            result.append(c)
    return result


def encodes(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def native_name(icu, entry):
    if entry['key'] in NATIVE_NAMES:
        return NATIVE_NAMES[entry['key']]
    language = ICU_LANGUAGE.get(entry['language'], entry['language'])
    country = ICU_COUNTRY.get(entry['country'], entry['country'])
    parts = [ICU_DISPLAY_LOCALE.get(entry['language'], language)]
    if entry['variant']:
        parts.append(entry['variant'])
    if country:
        parts.append(country)
    display_locale = '_'.join(parts)
    name = icu.display('uloc_getDisplayLanguage', language, display_locale)
    if name and country:
        country_name = icu.display('uloc_getDisplayCountry', display_locale, display_locale)
        name = '%s (%s)' % (name, country_name) if country_name else None
    if not name:
        print('  %-12s English name: %s' % (entry['key'], entry['english']))
        return entry['english']
    if entry['ansi'] == '~{cp<#Windows1258>}':
        name = fold_to_windows1258(name)
    return name


def stored(text):
    # 8-bit text with character references for every run above U+00FF.
    check('~' not in text, 'a name holds "~": ' + text)
    out = []
    run = []
    for c in text + '\0':
        if ord(c) > 0xFF:
            run.append('$%X' % ord(c))
            continue
        if run:
            out.append('~(' + ''.join(run) + ')')
            run = []
        if c != '\0':
            out.append(c)
    return ''.join(out)


def literal(text):
    if text is None:
        return 'nullptr'
    out = []
    for c in text:
        b = ord(c)
        check(b <= 0xFF, 'not 8-bit: %r' % text)
        if c in '"\\':
            out.append('\\' + c)
        elif b < 0x20 or b > 0x7E:
            out.append('\\%03o' % b)
        else:
            out.append(c)
    return '"' + ''.join(out) + '"'


def main():
    parser = argparse.ArgumentParser(description='Writes the locale table.')
    parser.add_argument('--out-dir', default=FAMILY, help='folder to write into (the family folder above this one by default)')
    folder = parser.parse_args().out_dir
    entries = parse_locales()
    check(len(entries) == 274, '%d entries' % len(entries))
    parse_encodings(entries)
    icu = Icu()
    rows = []
    for entry in entries:
        rows.append('    {%s, %s, %s, %s, %s, %s, %s, %s},' % (
            literal(entry['language']), literal(entry['country']), literal(entry['variant']),
            literal(entry['english']), literal(stored(native_name(icu, entry))), literal(entry['ansi']),
            literal(entry['oem']), literal(entry['script'])))
    text = ('// Generated by framework/system/data/make_locales.py; do not edit. Run it again to change.\n'
            '#include "framework/system/zef_i18n.h"\n\n'
            '// language, country, variant, English name, native name, ANSI and OEM code page, script\n'
            'const rLocaleEntry cnLocaleTable[cnLocaleCount] = {\n%s\n};\n' % '\n'.join(rows))
    path = os.path.join(folder, 'zef_i18n_locales.cpp')
    with open(path, 'w', encoding='ascii', newline='\n') as out:
        out.write(text)
    print('wrote', os.path.relpath(path))


if __name__ == '__main__':
    main()
