#!/usr/bin/env python3
"""Checks the winget and Scoop manifests among the release files.

    python3 scripts/check-windows-manifests.py RELEASE-FILES

Each manifest is held against what its published schema requires of the
fields it uses (winget's version, installer and defaultLocale manifests of
the schema they name, Scoop's app manifest): the required fields, the
allowed ones where the schema allows no others, their forms, lengths and
values. And every installer it names must be a release file, by its name
at the release's address and its SHA-256, each nested file and folder must
be in the zip, and each MSI's product and upgrade codes must be its own.
It prints what it checked, or each fault and fails.
"""
import hashlib
import json
import pathlib
import re
import subprocess
import sys
import zipfile

import yaml

faults = []


def fault(text):
    faults.append(text)


# Forms the winget schemas give.
IDENTIFIER = r"^[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}$"
VERSION = r"^[^\\/:*?\"<>|\x01-\x1f]+$"
LOCALE = r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$"
PART = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
MANIFEST_VERSION = rf"^{PART}(\.{PART}){{2}}$"
OS_VERSION = rf"^{PART}(\.{PART}){{0,3}}$"
URL = r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$"
SHA256 = r"^[A-Fa-f0-9]{64}$"
ARCHITECTURES = {"x86", "x64", "arm", "arm64", "neutral"}
INSTALLER_TYPES = {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix",
                   "burn", "pwa", "portable", "font"}
NESTED_TYPES = INSTALLER_TYPES - {"zip", "pwa"}


def text(where, fields, name, pattern=None, low=None, high=None, required=True):
    if name not in fields:
        if required:
            fault(f"{where}: {name} is required")
        return None
    value = fields[name]
    if not isinstance(value, str):
        fault(f"{where}: {name} is not a text: {value!r}")
        return None
    if pattern and not re.match(pattern, value):
        fault(f"{where}: {name} is not of the form {pattern}: {value!r}")
    if low is not None and len(value) < low or high is not None and len(value) > high:
        fault(f"{where}: {name} is not {low}..{high} characters long: {value!r}")
    return value


def choice(where, fields, name, allowed, required=True):
    if name not in fields:
        if required:
            fault(f"{where}: {name} is required")
        return None
    if fields[name] not in allowed:
        fault(f"{where}: {name} is none of {sorted(allowed)}: {fields[name]!r}")
    return fields[name]


def only(where, fields, allowed):
    for name in fields:
        if name not in allowed:
            fault(f"{where}: {name} is no field of the schema's")


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def msi_properties(path):
    table = subprocess.run(["msiinfo", "export", str(path), "Property"],
                           check=True, capture_output=True, text=True).stdout
    return dict(line.split("\t", 1) for line in table.splitlines() if "\t" in line)


class Release:
    def __init__(self, folder):
        self.folder = folder
        self.sums = {}
        for line in (folder / "SHA256SUMS").read_text().splitlines():
            digest, name = line.split(maxsplit=1)
            self.sums[name.lstrip("*")] = digest

    def file(self, where, url, digest):
        """The release file an installer's address and SHA-256 name."""
        name = url.rsplit("/", 1)[-1]
        path = self.folder / name
        if not path.is_file():
            fault(f"{where}: {url} names no release file")
            return None
        if digest.lower() != sha256(path) or digest.lower() != self.sums.get(name):
            fault(f"{where}: the SHA-256 of {name} is not {digest}")
        return path


def check_winget(release, address):
    folder = release.folder / "winget"
    manifests = {}
    for path in sorted(folder.glob("*.yaml")):
        document = yaml.safe_load(path.read_text(encoding="utf-8"))
        kind = document.get("ManifestType") if isinstance(document, dict) else None
        if kind in manifests:
            fault(f"{path.name}: a second {kind} manifest")
        manifests[kind] = (path.name, document)
    if set(manifests) != {"version", "installer", "defaultLocale"}:
        fault(f"winget: the manifests are {sorted(map(str, manifests))}, not the version, installer and defaultLocale ones")
        return None
    schema = manifests["version"][1].get("ManifestVersion")
    for kind, (name, fields) in manifests.items():
        text(name, fields, "PackageIdentifier", IDENTIFIER, high=128)
        text(name, fields, "PackageVersion", VERSION, high=128)
        text(name, fields, "ManifestVersion", MANIFEST_VERSION)
        for shared in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
            if fields.get(shared) != manifests["version"][1].get(shared):
                fault(f"{name}: {shared} is not the version manifest's")
        first = (folder / name).read_text(encoding="utf-8").splitlines()[0]
        expected = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind.lower()}.{schema}.schema.json"
        if first != expected:
            fault(f"{name}: does not name its schema as {expected}")

    name, fields = manifests["version"]
    only(name, fields, {"PackageIdentifier", "PackageVersion", "DefaultLocale",
                        "ManifestType", "ManifestVersion"})
    if text(name, fields, "DefaultLocale", LOCALE, high=20) != manifests["defaultLocale"][1].get("PackageLocale"):
        fault(f"{name}: DefaultLocale is not the defaultLocale manifest's PackageLocale")
    if name != f"{fields.get('PackageIdentifier')}.yaml":
        fault(f"{name}: not named as its PackageIdentifier")

    name, fields = manifests["defaultLocale"]
    text(name, fields, "PackageLocale", LOCALE, high=20)
    text(name, fields, "Publisher", low=2, high=256)
    text(name, fields, "PackageName", low=2, high=256)
    text(name, fields, "License", low=3, high=512)
    text(name, fields, "ShortDescription", low=3, high=256)
    text(name, fields, "Moniker", low=1, high=40, required=False)
    for url in ("PublisherUrl", "PackageUrl"):
        if text(name, fields, url, URL, high=2048, required=False) not in (None, address):
            fault(f"{name}: {url} is not the release's address {address}")
    only(name, fields, {"PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                        "PublisherUrl", "PackageName", "PackageUrl", "License",
                        "ShortDescription", "Moniker", "ManifestType", "ManifestVersion"})

    name, fields = manifests["installer"]
    text(name, fields, "MinimumOSVersion", OS_VERSION, required=False)
    choice(name, fields, "UpgradeBehavior", {"install", "uninstallPrevious", "deny"}, required=False)
    commands = fields.get("Commands", [])
    if not isinstance(commands, list) or len(commands) > 16 or \
            any(not isinstance(c, str) or not 1 <= len(c) <= 40 for c in commands):
        fault(f"{name}: Commands is not a list of at most 16 texts of 1..40 characters")
    only(name, fields, {"PackageIdentifier", "PackageVersion", "MinimumOSVersion",
                        "UpgradeBehavior", "Commands", "Installers", "ManifestType",
                        "ManifestVersion"})
    installers = fields.get("Installers")
    if not isinstance(installers, list) or not 1 <= len(installers) <= 1024:
        fault(f"{name}: Installers is not a list of 1..1024 installers")
        return None
    architectures = [installer.get("Architecture") for installer in installers]
    if len(set(architectures)) != len(architectures):
        fault(f"{name}: two installers for one architecture: {architectures}")
    for number, installer in enumerate(installers, 1):
        where = f"{name}, installer {number}"
        choice(where, installer, "Architecture", ARCHITECTURES)
        kind = choice(where, installer, "InstallerType", INSTALLER_TYPES)
        choice(where, installer, "Scope", {"user", "machine"}, required=False)
        url = text(where, installer, "InstallerUrl", URL, high=2048)
        digest = text(where, installer, "InstallerSha256", SHA256)
        path = release.file(where, url, digest) if url and digest else None
        if url and not url.startswith(address):
            fault(f"{where}: {url} is not at the release's address {address}")
        if kind == "msi":
            only(where, installer, {"Architecture", "InstallerType", "Scope", "InstallerUrl",
                                    "InstallerSha256", "ProductCode", "AppsAndFeaturesEntries"})
            code = text(where, installer, "ProductCode", low=1, high=255)
            entries = installer.get("AppsAndFeaturesEntries")
            if not isinstance(entries, list) or len(entries) != 1:
                fault(f"{where}: AppsAndFeaturesEntries is not one entry")
                continue
            entry = entries[0]
            only(where, entry, {"DisplayName", "Publisher", "DisplayVersion", "ProductCode", "UpgradeCode"})
            for field, high in (("DisplayName", 256), ("Publisher", 256), ("DisplayVersion", 128),
                                ("ProductCode", 255), ("UpgradeCode", 255)):
                text(where, entry, field, low=1, high=high)
            own = msi_properties(path) if path else {}
            if path and (code != own.get("ProductCode") or
                         entry.get("ProductCode") != code or
                         entry.get("UpgradeCode") != own.get("UpgradeCode") or
                         entry.get("DisplayVersion") != own.get("ProductVersion")):
                fault(f"{where}: the codes or the version are not {path.name}'s")
        elif kind == "zip":
            only(where, installer, {"Architecture", "InstallerType", "NestedInstallerType",
                                    "NestedInstallerFiles", "InstallerUrl", "InstallerSha256"})
            choice(where, installer, "NestedInstallerType", NESTED_TYPES)
            nested = installer.get("NestedInstallerFiles")
            if not isinstance(nested, list) or not 1 <= len(nested) <= 1024:
                fault(f"{where}: NestedInstallerFiles is not a list of 1..1024 files")
                continue
            for file in nested:
                only(where, file, {"RelativeFilePath", "PortableCommandAlias"})
                relative = text(where, file, "RelativeFilePath", low=1, high=512)
                text(where, file, "PortableCommandAlias", low=1, high=40, required=False)
                if path and relative and relative.replace("\\", "/") not in zipfile.ZipFile(path).namelist():
                    fault(f"{where}: {path.name} holds no {relative}")
        else:
            fault(f"{where}: an installer of a type the release does not make: {kind}")
    return f"winget: {', '.join(sorted(f for f, _ in manifests.values()))} hold the fields and forms of schema {schema}, and name release files by their SHA-256"


def check_scoop(release, address):
    path = release.folder / "scoop" / "classify.json"
    name = path.name
    fields = json.loads(path.read_text(encoding="utf-8"))
    only(name, fields, {"version", "description", "homepage", "license", "architecture", "bin",
                        "url", "hash", "extract_dir"})
    text(name, fields, "version", r"^[\w.\-+_]+$")
    if text(name, fields, "homepage", URL) != address:
        fault(f"{name}: homepage is not the release's address {address}")
    text(name, fields, "license")
    text(name, fields, "description", required=False)
    bin_name = text(name, fields, "bin")
    architectures = fields.get("architecture", {})
    only(f"{name}, architecture", architectures, {"32bit", "64bit", "arm64"})
    if "url" not in fields and not all("url" in a for a in architectures.values()):
        fault(f"{name}: url is required where an architecture has none")
    for key, architecture in architectures.items():
        where = f"{name}, {key}"
        only(where, architecture, {"bin", "checkver", "extract_dir", "hash", "installer",
                                   "post_install", "pre_install", "shortcuts", "uninstaller", "url"})
        url = text(where, architecture, "url", URL)
        digest = text(where, architecture, "hash", r"^([a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64})$")
        zip_path = release.file(where, url, digest.removeprefix("sha256:")) if url and digest else None
        extract = text(where, architecture, "extract_dir")
        if zip_path and extract and bin_name and \
                f"{extract.replace(chr(92), '/')}/{bin_name}" not in zipfile.ZipFile(zip_path).namelist():
            fault(f"{where}: {zip_path.name} holds no {bin_name} in {extract}")
    return f"scoop: {name} holds the fields and forms of Scoop's app manifest, and names release files by their SHA-256"


def main():
    release = Release(pathlib.Path(sys.argv[1]))
    address = sys.argv[2]
    checked = [check_winget(release, address), check_scoop(release, address)]
    for text_ in faults:
        print(f"check-windows-manifests.py: {text_}", file=sys.stderr)
    if faults:
        sys.exit(1)
    print("\n".join(checked))


main()
