#!/usr/bin/env python3
"""Writes the winget and Scoop manifests of a release, from its files.

    python3 scripts/windows-manifests.py RELEASE-FILES ADDRESS VERSION SUMMARY PUBLISHER LICENCE

ADDRESS is where the release files are published (ending in /), SUMMARY
the program's one-line description, PUBLISHER and LICENCE (its SPDX name)
as the packages give them. Into
RELEASE-FILES it writes:

    winget/classify.classify.yaml               the version manifest
    winget/classify.classify.installer.yaml     the installers: each MSI, and
                                                the zip's executable as a
                                                portable command for the
                                                processors that have no MSI
    winget/classify.classify.locale.en-US.yaml  the default locale
    scoop/classify.json                         Scoop's, an architecture for
                                                each executable of the zip

Each installer is named by its address and its SHA-256, as read from the
file; an MSI's product and upgrade codes are read from it (msiinfo).
"""
import hashlib
import json
import pathlib
import subprocess
import sys

# The newest winget manifest schema whose files were checked against
# (scripts/check-windows-manifests.py holds its rules).
WINGET_SCHEMA = "1.28.0"
IDENTIFIER = "classify.classify"
# Windows 10 is the oldest Windows that winget runs on.
MINIMUM_OS = "10.0.0.0"


def windows_targets():
    """The Windows executables of cmake/targets.txt, each a dictionary of
    its columns by the names the list's header line gives them."""
    columns, targets = [], []
    for line in (pathlib.Path(__file__).parent.parent / "cmake" / "targets.txt").open():
        if line.startswith("#system "):
            columns = line[1:].split()
        elif line.startswith("windows "):
            fields = line.rstrip("\n").split(maxsplit=len(columns) - 1)
            targets.append(dict(zip(columns, fields)))
    return targets


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest().upper()


def msi_properties(path):
    table = subprocess.run(["msiinfo", "export", str(path), "Property"],
                           check=True, capture_output=True, text=True).stdout
    return dict(line.split("\t", 1) for line in table.splitlines() if "\t" in line)


def yaml_value(value):
    # Quoted where YAML would read the text as something else.
    text = str(value)
    if text[:1] in "{[&*#?|-<>=!%@`'\"" or ": " in text or text != text.strip():
        return "'" + text.replace("'", "''") + "'"
    return text


def yaml(lines, value, indent=""):
    """A block-style YAML of dictionaries, lists and texts."""
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{indent}{key}:")
                yaml(lines, item, indent + "  ")
            else:
                lines.append(f"{indent}{key}: {yaml_value(item)}")
    else:
        for item in value:
            if isinstance(item, dict):
                nested = []
                yaml(nested, item, indent + "  ")
                nested[0] = indent + "- " + nested[0][len(indent) + 2:]
                lines.extend(nested)
            else:
                lines.append(f"{indent}- {yaml_value(item)}")
    return lines


def write_yaml(path, manifest_type, fields):
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{manifest_type.lower()}.{WINGET_SCHEMA}.schema.json", ""]
    yaml(lines, fields)
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")


def main():
    if len(sys.argv) != 7:
        raise SystemExit("usage: windows-manifests.py RELEASE-FILES ADDRESS VERSION SUMMARY PUBLISHER LICENCE")
    files, address, version, summary, publisher, licence = pathlib.Path(sys.argv[1]), *sys.argv[2:]
    zip_name = f"classify-{version}-windows.zip"
    zip_path = files / zip_name
    installers = []
    scoop_architectures = {}
    for target in windows_targets():
        folder, scoop_name, winget_name = target["preset"], target["scoop"], target["winget"]
        scoop_architectures[scoop_name] = {
            "url": address + zip_name,
            "hash": sha256(zip_path).lower(),
            "extract_dir": f"classify-{version}\\{folder}",
        }
        msi = files / f"classify-{version}-{folder}.msi"
        if msi.exists():
            codes = msi_properties(msi)
            installers.append({
                "Architecture": winget_name,
                "InstallerType": "msi",
                "Scope": "machine",
                "InstallerUrl": address + msi.name,
                "InstallerSha256": sha256(msi),
                "ProductCode": codes["ProductCode"],
                "AppsAndFeaturesEntries": [{
                    "DisplayName": "classify",
                    "Publisher": publisher,
                    "DisplayVersion": codes["ProductVersion"],
                    "ProductCode": codes["ProductCode"],
                    "UpgradeCode": codes["UpgradeCode"],
                }],
            })
        else:
            installers.append({
                "Architecture": winget_name,
                "InstallerType": "zip",
                "NestedInstallerType": "portable",
                "NestedInstallerFiles": [{
                    "RelativeFilePath": f"classify-{version}\\{folder}\\classify.exe",
                    "PortableCommandAlias": "classify",
                }],
                "InstallerUrl": address + zip_name,
                "InstallerSha256": sha256(zip_path),
            })

    winget = files / "winget"
    winget.mkdir(exist_ok=True)
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    write_yaml(winget / f"{IDENTIFIER}.yaml", "version", {
        **common, "DefaultLocale": "en-US", "ManifestType": "version",
        "ManifestVersion": WINGET_SCHEMA})
    write_yaml(winget / f"{IDENTIFIER}.installer.yaml", "installer", {
        **common, "MinimumOSVersion": MINIMUM_OS, "UpgradeBehavior": "install",
        "Commands": ["classify"], "Installers": installers,
        "ManifestType": "installer", "ManifestVersion": WINGET_SCHEMA})
    write_yaml(winget / f"{IDENTIFIER}.locale.en-US.yaml", "defaultLocale", {
        **common, "PackageLocale": "en-US", "Publisher": publisher,
        "PublisherUrl": address, "PackageName": "classify", "PackageUrl": address,
        "License": licence,
        "ShortDescription": summary, "Moniker": "classify",
        "ManifestType": "defaultLocale", "ManifestVersion": WINGET_SCHEMA})

    scoop = files / "scoop"
    scoop.mkdir(exist_ok=True)
    # Scoop's versions take no "~": a development version is written
    # 1.2.1-dev there.
    (scoop / "classify.json").write_text(json.dumps({
        "version": version.replace("~", "-"), "description": summary, "homepage": address,
        "license": licence, "architecture": scoop_architectures,
        "bin": "classify.exe"}, indent=4) + "\n", encoding="utf-8")


main()
